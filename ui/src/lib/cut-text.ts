/**
 * The first `limit` UTF-16 code units of a text, one fewer when the cut would keep the first half
 * of a surrogate pair: a lone half is not valid text and the core refuses it.
 */
export function cutToUnits(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let end = Math.max(0, limit);
  if (end > 0) {
    const last = text.charCodeAt(end - 1);
    if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  }
  return text.slice(0, end);
}
