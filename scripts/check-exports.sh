#!/usr/bin/env bash
# Produces every export of a fixture book (non-ASCII text, book data, parts, chapters, scenes) with
# the interface's own writers and opens each file in the tools writers' programs rely on: the EPUB
# books with epubcheck, every Word file converted by LibreOffice headless, every PDF read back with
# pdftotext (Cyrillic, Greek and Hebrew come through the embedded font, Hebrew in its reading
# order; Japanese is refused). Not part of the test command: the tools are large. Needs the Debian
# packages epubcheck, libreoffice-writer-nogui and poppler-utils, and ui/node_modules
# (scripts/deps.sh).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
for tool in epubcheck java soffice pdftotext; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install epubcheck libreoffice-writer-nogui poppler-utils)"; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
samples="$work/samples"
(cd "$root/ui" && npx vite-node tools/export-samples.ts "$samples")

failures=0
pass() { echo "ok   $1"; }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

# A line every file of the kind must hold as a line of its own (lines of a paragraph stay apart).
expect_line() {
  local file="$1" text="$2" label="$3"
  if grep -qxF -- "$text" "$file"; then pass "$label holds the line \"$text\""; else fail "$label lacks the line \"$text\""; fi
}

# Text every file of the kind must hold after the round trip through the outside tool.
expect_text() {
  local file="$1" text="$2" label="$3"
  if grep -qF -- "$text" "$file"; then pass "$label holds \"$text\""; else fail "$label lacks \"$text\""; fi
}

for epub in "$samples"/*.epub; do
  # Debian installs epubcheck as an executable jar; run it through java so binfmt is not needed.
  if java -jar "$(command -v epubcheck)" -q "$epub" >"$work/epubcheck.log" 2>&1; then
    pass "epubcheck $(basename "$epub")"
  else
    fail "epubcheck $(basename "$epub")"
    cat "$work/epubcheck.log"
  fi
done

mkdir -p "$work/office" "$work/profile"
for docx in "$samples"/*.docx; do
  name="$(basename "$docx" .docx)"
  if soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to txt:Text --outdir "$work/office" "$docx" \
    >"$work/soffice.log" 2>&1 && [ -s "$work/office/$name.txt" ]; then
    pass "LibreOffice converts $name.docx"
    case "$name" in
      manuscript_*) expect_text "$work/office/$name.txt" "Über der Stadt lag Nebel." "$name.docx"
                    expect_text "$work/office/$name.txt" "laut & <schnell>" "$name.docx"
                    expect_text "$work/office/$name.txt" "雨が降った" "$name.docx"
                    expect_line "$work/office/$name.txt" "## Später" "$name.docx" ;;
      outline) expect_text "$work/office/$name.txt" "Die Brücke fällt." "$name.docx" ;;
      characters) expect_text "$work/office/$name.txt" "Jan Øster (Family)" "$name.docx" ;;
    esac
  else
    fail "LibreOffice converts $name.docx"
    cat "$work/soffice.log"
  fi
done

for pdf in "$samples"/*.pdf; do
  name="$(basename "$pdf" .pdf)"
  if pdftotext -enc UTF-8 "$pdf" "$work/$name.pdf.txt" 2>"$work/pdftotext.log"; then
    pass "pdftotext reads $name.pdf"
    case "$name" in
      manuscript) expect_text "$work/$name.pdf.txt" "Über der Stadt lag Nebel." "$name.pdf"
                  expect_text "$work/$name.pdf.txt" "by Zoë Ångström" "$name.pdf"
                  expect_text "$work/$name.pdf.txt" "Мы ждём рассвета → Ελπίδα." "$name.pdf"
                  expect_text "$work/$name.pdf.txt" "הפרדס שקט בלילה" "$name.pdf" ;;
      outline) expect_text "$work/$name.pdf.txt" "Die Brücke fällt." "$name.pdf" ;;
      characters) expect_text "$work/$name.pdf.txt" "Zoë Brand" "$name.pdf" ;;
    esac
  else
    fail "pdftotext reads $name.pdf"
    cat "$work/pdftotext.log"
  fi
done

# Japanese, which no font of the PDF shows, is refused with a text before any file is written.
expect_text "$samples/manuscript_pdf_refusal.txt" "(Chinese, Japanese or Korean writing)" "the manuscript's PDF refusal"

if [ "$failures" -eq 0 ]; then echo "all export checks passed"; else echo "$failures export checks failed"; exit 1; fi
