#!/usr/bin/env python3
"""Checks that every relative link of the README and the documents leads somewhere.

A link to a file must name one that exists inside the repository; a link with a #anchor into a
Markdown file must name a heading of that file, by GitHub's rule for heading anchors. Links to
other sites are not followed: the suite runs without a network.

    check_links.py REPOSITORY_FOLDER

prints one line for each broken link and exits with status 1 if there is any, 0 otherwise.
"""
import os
import re
import sys
import urllib.parse

# How far a file read here may go: the documents are pages of text, not data.
MaxDocumentBytes = 1 << 20

FenceLine = re.compile(r"^ {0,3}(`{3,}|~{3,})")
AtxHeading = re.compile(r"^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SetextUnderline = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")
CodeSpan = re.compile(r"(`+)(.+?)\1")
InlineTarget = re.compile(r"\]\(\s*(<[^>\n]*>|[^)\s]+)")
ReferenceTarget = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>\n]*>|\S+)")
HtmlTarget = re.compile(r"""<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*["']([^"']*)["']""", re.IGNORECASE)
Scheme = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
ImageMarkup = re.compile(r"!\[([^\]]*)\]\([^)]*\)")
LinkMarkup = re.compile(r"\[([^\]]*)\]\([^)]*\)")
Emphasis = re.compile(r"(\*+|(?<!\w)_+|_+(?!\w))")
NotInSlug = re.compile(r"[^\w\- ]")


def ReadDocument(path):
    """The text of a document, or None when it is too large or not text."""
    with open(path, "rb") as file:
        data = file.read(MaxDocumentBytes + 1)
    if len(data) > MaxDocumentBytes:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def ProseLines(text):
    """(line number, line) for each line outside fenced code blocks."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        opening = FenceLine.match(line)
        if fence:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
                fence = None
            continue
        if opening:
            fence = opening.group(1)
            continue
        yield number, line


def RenderedProse(text):
    """Text outside code once its markup is rendered: images gone, links as their text."""
    text = ImageMarkup.sub("", text)
    text = LinkMarkup.sub(lambda link: link.group(1), text)
    return Emphasis.sub("", text)


def HeadingText(text):
    """What a heading shows: its prose rendered, the text of its code spans as it is."""
    shown = []
    at = 0
    for span in CodeSpan.finditer(text):
        shown.append(RenderedProse(text[at:span.start()]))
        shown.append(span.group(2))
        at = span.end()
    shown.append(RenderedProse(text[at:]))
    return "".join(shown).strip()


def Slug(text):
    """GitHub's anchor of a heading: lower case, punctuation dropped, each space a hyphen."""
    return NotInSlug.sub("", HeadingText(text).lower()).replace(" ", "-")


def Headings(text):
    """Every heading's text, in order, ATX (# Title) and setext (Title over === or ---)."""
    found = []
    previous = None
    for _, line in ProseLines(text):
        heading = AtxHeading.match(line)
        underline = SetextUnderline.match(line)
        if heading:
            found.append(heading.group(2) or "")
            previous = None
            continue
        if underline and previous and previous.strip() and not previous.lstrip().startswith(("|", "-", "*", ">")):
            found.append(previous.strip())
            previous = None
            continue
        previous = line
    return found


def Anchors(text):
    """The anchors of a document's headings; a repeated one gets -1, -2, ... as on GitHub."""
    anchors = set()
    seen = {}
    for heading in Headings(text):
        slug = Slug(heading)
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        anchors.add(slug if count == 0 else "%s-%d" % (slug, count))
    return anchors


def LinkTargets(text):
    """(line number, target) for each inline, reference and HTML link of a document."""
    for number, line in ProseLines(text):
        line = CodeSpan.sub(lambda span: " " * len(span.group(0)), line)
        targets = [m.group(1) for m in InlineTarget.finditer(line)]
        targets += [m.group(1) for m in ReferenceTarget.finditer(line)]
        targets += [m.group(1) for m in HtmlTarget.finditer(line)]
        for target in targets:
            yield number, target[1:-1] if target.startswith("<") else target


def CheckTarget(root, document, target, anchorsOf):
    """Why a link from document to target is broken, or None when it leads somewhere."""
    if Scheme.match(target) or target.startswith("//"):
        return None
    path, _, anchor = target.partition("#")
    path = urllib.parse.unquote(path.partition("?")[0])
    anchor = urllib.parse.unquote(anchor)
    destination = os.path.normpath(os.path.join(os.path.dirname(document), path)) if path else document
    if os.path.commonpath([os.path.abspath(root), os.path.abspath(destination)]) != os.path.abspath(root):
        return "leads outside the repository"
    if not os.path.exists(destination):
        return "no such file"
    if not anchor or not destination.endswith(".md") or os.path.isdir(destination):
        return None
    anchors = anchorsOf(destination)
    if anchors is None:
        return "the document cannot be read"
    if anchor.lower() not in anchors:
        return "no heading with the anchor #%s" % anchor
    return None


def Documents(root):
    """The README and every Markdown document of docs/."""
    found = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        found += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    return [path for path in found if os.path.isfile(path)]


def CheckLinks(root):
    """(faults, links checked): each fault a line naming the document, its line and the link."""
    cache = {}

    def AnchorsOf(path):
        if path not in cache:
            text = ReadDocument(path)
            cache[path] = None if text is None else Anchors(text)
        return cache[path]

    faults = []
    checked = 0
    documents = Documents(root)
    if not documents:
        return ["%s: no README.md and no docs/*.md" % root], 0
    for document in documents:
        text = ReadDocument(document)
        name = os.path.relpath(document, root)
        if text is None:
            faults.append("%s: cannot be read as text" % name)
            continue
        for number, target in LinkTargets(text):
            checked += 1
            why = CheckTarget(root, document, target, AnchorsOf)
            if why:
                faults.append("%s:%d: link %s: %s" % (name, number, target, why))
    return faults, checked


def Main(arguments):
    if len(arguments) != 1 or not os.path.isdir(arguments[0]):
        print("usage: check_links.py REPOSITORY_FOLDER", file=sys.stderr)
        return 2
    faults, checked = CheckLinks(arguments[0])
    for fault in faults:
        print(fault)
    print("%d links checked, %d broken" % (checked, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv[1:]))
