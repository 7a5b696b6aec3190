import { describe, expect, test } from "vitest";
import { formatDate } from "./format-date";
import { formatRelativeTime } from "./format-relative-time";

const now = Date.parse("2026-03-10T12:00:00.000Z");
const ago = (ms: number) => new Date(now - ms).toISOString();
const S = 1000;
const M = 60 * S;
const H = 60 * M;
const D = 24 * H;

describe("formatRelativeTime", () => {
  test.each([
    ["zero", ago(0), "just now"],
    ["59 seconds", ago(59 * S), "just now"],
    ["a time in the future", ago(-5 * H), "just now"],
    ["one minute", ago(M), "1m ago"],
    ["59 minutes 59 seconds", ago(59 * M + 59 * S), "59m ago"],
    ["61 minutes", ago(61 * M), "1h ago"],
    ["23 hours 59 minutes", ago(23 * H + 59 * M), "23h ago"],
    ["one day", ago(D), "1d ago"],
    ["7 days 23 hours", ago(7 * D + 23 * H), "7d ago"],
  ])("%s", (_name, timestamp, expected) => {
    expect(formatRelativeTime(timestamp, now)).toBe(expected);
  });

  test("from 8 days on it gives the short date", () => {
    const timestamp = ago(8 * D);
    expect(formatRelativeTime(timestamp, now)).toBe(formatDate(timestamp));
  });
});

describe("formatDate", () => {
  test("numeric year, abbreviated month and numeric day", () => {
    const text = formatDate("2026-03-10T12:00:00.000Z");
    expect(text).toMatch(/2026/);
    expect(text).toMatch(/Mar/);
    expect(text).toMatch(/10/);
  });
});
