#!/usr/bin/env python3
"""Makes a book of the Vim help files installed on this machine, for the page-turn benchmarks.

    vim_help_book.py OUT_FOLDER [HELP_FOLDER]

HELP_FOLDER defaults to the newest /usr/share/vim/vim*/doc. The book's first page lists the help
files; each following page is one help file as preformatted text, its *tags* anchors and its
|tags| links to the page and anchor that define them. The book is made where it is used and never
kept in the repository: the help files are Vim's, under Vim's licence.
"""
import glob
import html
import os
import re
import sys

TAG = re.compile(r'(?<![^\s])\*([^\s*|"]+)\*(?=\s|$)')
LINK = re.compile(r'\|([^\s|"]+)\|')


def anchor(tag):
    """A name that is the same in A NAME and in the HREF, whatever the tag holds."""
    return "".join(c if c.isascii() and (c.isalnum() or c in "._-") else "_%02X" % ord(c) for c in tag)


def help_folder():
    found = sorted(glob.glob("/usr/share/vim/vim*/doc"))
    if not found:
        sys.exit("vim_help_book: no /usr/share/vim/vim*/doc (install vim-runtime)")
    return found[-1]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    source = sys.argv[2] if len(sys.argv) > 2 else help_folder()
    names = sorted(os.path.basename(p) for p in glob.glob(os.path.join(source, "*.txt")))
    if not names:
        sys.exit("vim_help_book: no help files in " + source)
    if "help.txt" in names:
        names.remove("help.txt")
        names.insert(0, "help.txt")
    texts = {}
    where = {}  # tag -> page number
    for number, name in enumerate(names, start=1):
        with open(os.path.join(source, name), encoding="utf-8", errors="replace") as f:
            texts[name] = f.read()
        for m in TAG.finditer(texts[name]):
            where.setdefault(m.group(1), number)
    os.makedirs(out, exist_ok=True)
    head = ('<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8">'
            "<title>%s</title></head><body>\n")
    with open(os.path.join(out, "PUB1.PUB"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("Vim help\n" + "Help files\n" + "".join(n + "\n" for n in names))
    with open(os.path.join(out, "P0.HTM"), "w", encoding="utf-8") as f:
        f.write(head % "Help files" + "<h1>Vim help</h1>\n<ul>\n")
        for number, name in enumerate(names, start=1):
            f.write('<li><a href="P%d.HTM">%s</a>\n' % (number, html.escape(name)))
        f.write("</ul></body></html>\n")
    for number, name in enumerate(names, start=1):
        parts = []
        for line in texts[name].split("\n"):
            # Escaped first, then the tags and links found in the escaped line: a tag holds no
            # character that escaping changes except &, < and >, which anchor() spells alike.
            pieces = []
            last = 0
            for m in re.finditer(TAG.pattern + "|" + LINK.pattern, line):
                pieces.append(html.escape(line[last:m.start()], quote=False))
                if m.group(1) is not None:
                    pieces.append('<a name="%s">*%s*</a>' % (anchor(m.group(1)), html.escape(m.group(1), quote=False)))
                else:
                    tag = m.group(2)
                    target = where.get(tag)
                    if target is None:
                        pieces.append(html.escape(m.group(0), quote=False))
                    else:
                        href = "" if target == number else "P%d.HTM" % target
                        pieces.append('|<a href="%s#%s">%s</a>|' % (href, anchor(tag), html.escape(tag, quote=False)))
                last = m.end()
            pieces.append(html.escape(line[last:], quote=False))
            parts.append("".join(pieces))
        with open(os.path.join(out, "P%d.HTM" % number), "w", encoding="utf-8") as f:
            f.write(head % html.escape(name) + "<pre>" + "\n".join(parts) + "</pre></body></html>\n")
    # The search marker the reader looks for beside the pages.
    open(os.path.join(out, "WF_.BMP"), "wb").close()


if __name__ == "__main__":
    main()
