#!/usr/bin/env python3
"""Turns the help text (help/<language>/*.md and help/contents.txt) into the
C++ tables the help window shows (help_book_data.cpp).

The text is a small part of Markdown, so that it reads well as plain text:

    @topic 242              the topic number the program asks for
    @function analyser      optional: this topic serves that function only
    # Expander              the topic's title (exactly one)
    ## Heading              a heading inside the topic
    Paragraph lines, joined; a blank line ends a paragraph.
    - A bullet, and
      its continuation;  nested bullets indent by two blanks.
    **bold**, [link text](242) or [link text](248@analyser)
    @contents               the whole topic tree as links (the contents page)

Every topic of contents.txt must exist in every language and every link
must name an existing topic: otherwise the build stops with a message. A
title longer than the help window's topic list shows whole (TITLE_ROOM
characters with its indent) stops it too.

With --html the same text becomes one web page per language,
OUT_DIR/help/<language>.html, which the web remote serves as its help.
"""
import html
import os
import re
import sys

LANGUAGES = ["de", "en"]  # index = the program's help language (0 Deutsch, 1 English)
FUNCTIONS = {"": -1, "dual-mono": 1, "stereo": 2, "analyser": 3}
STRING_KEYS = ["window", "back", "forward", "contents", "topics"]
# The most characters a title of the topic list may have, counting two per
# indent level (the list indents by four narrow blanks): what the list's
# least width shows whole in the help window's font.
TITLE_ROOM = 38


class HelpError(Exception):
    pass


def key_of(text, where):
    m = re.fullmatch(r"(\d+)(?:@([a-z-]+))?", text.strip())
    if not m or (m.group(2) or "") not in FUNCTIONS:
        raise HelpError(f"{where}: not a topic reference: '{text}'")
    return (int(m.group(1)), m.group(2) or "")


def parse_inline(text, where):
    """Spans (style, target key or None, text) of one paragraph's text."""
    spans = []
    pos = 0
    pattern = re.compile(r"\*\*(.+?)\*\*|\[(.+?)\]\(([^)]+)\)")
    for m in pattern.finditer(text):
        if m.start() > pos:
            spans.append(("plain", None, text[pos:m.start()]))
        if m.group(1) is not None:
            spans.append(("bold", None, m.group(1)))
        else:
            spans.append(("link", key_of(m.group(3), where), m.group(2)))
        pos = m.end()
    if pos < len(text):
        spans.append(("plain", None, text[pos:]))
    for _, _, t in spans:
        if "**" in t or "](" in t:
            raise HelpError(f"{where}: unbalanced mark-up in '{text}'")
    return spans


def parse_topic(path):
    number, function, title = None, "", None
    blocks = []  # (kind, level, text)
    para = None

    def flush():
        nonlocal para
        if para is not None:
            blocks.append(para)
            para = None

    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for n, raw in enumerate(lines, 1):
        where = f"{path}:{n}"
        line = raw.rstrip()
        if line.startswith("@topic "):
            number = int(line[7:].strip())
        elif line.startswith("@function "):
            function = line[10:].strip()
            if function not in FUNCTIONS:
                raise HelpError(f"{where}: unknown function '{function}'")
        elif line == "@contents":
            flush()
            blocks.append(("contents", 0, ""))
        elif line.startswith("# "):
            if title is not None:
                raise HelpError(f"{where}: a second title")
            title = line[2:].strip()
        elif line.startswith("## "):
            flush()
            blocks.append(("heading", 0, line[3:].strip()))
        elif line.strip() == "":
            flush()
        elif re.match(r"^( *)- ", line):
            flush()
            indent = len(line) - len(line.lstrip(" "))
            if indent % 2:
                raise HelpError(f"{where}: bullets indent by two blanks")
            para = ["bullet", indent // 2, line.lstrip(" ")[2:].strip()]
        else:
            if para is None:
                para = ["paragraph", 0, line.strip()]
            else:
                para[2] += " " + line.strip()
    flush()
    if number is None or title is None:
        raise HelpError(f"{path}: needs @topic and a '# ' title")
    return {"key": (number, function), "title": title, "blocks": [tuple(b) for b in blocks], "path": path}


def read_contents(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            indent = len(line) - len(line.lstrip(" "))
            if indent % 2:
                raise HelpError(f"{path}:{n}: topics indent by two blanks")
            entries.append((key_of(line, f"{path}:{n}"), indent // 2))
    return entries


def read_strings(path):
    strings = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line:
                k, v = line.rstrip("\n").split("=", 1)
                strings[k.strip()] = v.strip()
    missing = [k for k in STRING_KEYS if k not in strings]
    if missing:
        raise HelpError(f"{path}: missing {', '.join(missing)}")
    return strings


def c_string(text):
    out = []
    for b in text.encode("utf-8"):
        c = chr(b)
        if c in '"\\':
            out.append("\\" + c)
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append(f"\\{b:03o}")  # octal: never swallows a following digit
    return '"' + "".join(out) + '"'


def build_language(root, lang, contents):
    folder = os.path.join(root, lang)
    topics = []
    for name in sorted(os.listdir(folder)):
        if name.endswith(".md"):
            topics.append(parse_topic(os.path.join(folder, name)))
    index = {}
    for i, t in enumerate(topics):
        if t["key"] in index:
            raise HelpError(f"{t['path']}: topic {t['key']} twice")
        index[t["key"]] = i
    for key, depth in contents:
        if key in index and len(topics[index[key]]["title"]) + 2 * depth > TITLE_ROOM:
            raise HelpError(f"{topics[index[key]]['path']}: title too long for the topic list "
                            f"({len(topics[index[key]]['title'])} characters at depth {depth}, room for {TITLE_ROOM})")
        if key not in index:
            raise HelpError(f"help/{lang}: topic {key[0]}{'@' + key[1] if key[1] else ''} of contents.txt is missing")
    listed = {k for k, _ in contents}
    for t in topics:
        if t["key"] not in listed:
            raise HelpError(f"{t['path']}: topic not in contents.txt")
    if (0, "") not in index:
        raise HelpError(f"help/{lang}: no contents topic (0)")
    # Expand the contents marker into bullets of links, and resolve links.
    for t in topics:
        blocks = []
        for kind, level, text in t["blocks"]:
            if kind == "contents":
                for key, depth in contents:
                    if key == (0, ""):
                        continue
                    blocks.append(("bullet", depth, [("link", index[key], topics[index[key]]["title"])]))
            elif kind == "heading":
                blocks.append((kind, level, [("plain", None, text)]))
            else:
                spans = []
                for style, target, s in parse_inline(text, t["path"]):
                    if style == "link":
                        if target not in index:
                            raise HelpError(f"{t['path']}: link to missing topic {target}")
                        target = index[target]
                    spans.append((style, target, s))
                blocks.append((kind, level, spans))
        t["resolved"] = blocks
    return topics, index, read_strings(os.path.join(folder, "strings.txt"))


def generate(root, out_path):
    contents = read_contents(os.path.join(root, "contents.txt"))
    books = [build_language(root, lang, contents) for lang in LANGUAGES]
    keys = [sorted(b[1].keys()) for b in books]
    if any(k != keys[0] for k in keys):
        raise HelpError("the languages do not have the same topics")
    o = ["// Generated by tools/helpgen/helpgen.py from help/: do not edit.",
         '#include "app/help_book.h"', "", "namespace {", ""]
    kinds = {"paragraph": "HelpBlockKind::Paragraph", "bullet": "HelpBlockKind::Bullet", "heading": "HelpBlockKind::Heading"}
    styles = {"plain": "HelpSpanStyle::Plain", "bold": "HelpSpanStyle::Bold", "link": "HelpSpanStyle::Link"}
    for li, (topics, index, strings) in enumerate(books):
        spans, blocks, topic_rows = [], [], []
        for t in topics:
            first_block = len(blocks)
            for kind, level, ss in t["resolved"]:
                blocks.append(f"    {{{kinds[kind]}, {level}, {len(spans)}, {len(ss)}}},")
                for style, target, s in ss:
                    spans.append(f"    {{{styles[style]}, {target if target is not None else -1}, {c_string(s)}}},")
            number, function = t["key"]
            topic_rows.append(f"    {{{number}, {FUNCTIONS[function]}, {c_string(t['title'])}, {first_block}, {len(blocks) - first_block}}},")
        entries = [f"    {{{index[k]}, {d}}}," for k, d in contents]
        o += [f"const HelpSpan Spans{li}[] = {{"] + spans + ["};",
              f"const HelpBlock Blocks{li}[] = {{"] + blocks + ["};",
              f"const HelpTopic Topics{li}[] = {{"] + topic_rows + ["};",
              f"const HelpContentsEntry Contents{li}[] = {{"] + entries + ["};", ""]
    o += ["}  // namespace", "", "const HelpBook HelpBooks[HelpLanguageCount] = {"]
    for li, (topics, _, strings) in enumerate(books):
        o.append(f"    {{Topics{li}, {len(topics)}, Blocks{li}, Spans{li}, Contents{li}, {len(contents)},")
        o.append("     " + ", ".join(c_string(strings[k]) for k in STRING_KEYS) + "},")
    o += ["};", ""]
    text = "\n".join(o)
    if os.path.exists(out_path):
        with open(out_path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)


def anchor(topic):
    number, function = topic["key"]
    return f"t{number}" + (f"-{function}" if function else "")


def html_text(text):
    """Escaped text with `code` spans, as the window shows them plainly."""
    parts = text.split("`")
    if len(parts) % 2 == 0:  # an odd backtick stays a backtick
        return html.escape(text)
    return "".join(f"<code>{html.escape(p)}</code>" if i % 2 else html.escape(p) for i, p in enumerate(parts))


def html_spans(spans, topics):
    out = []
    for style, target, text in spans:
        if style == "bold":
            out.append(f"<strong>{html_text(text)}</strong>")
        elif style == "link":
            out.append(f'<a href="#{anchor(topics[target])}">{html_text(text)}</a>')
        else:
            out.append(html_text(text))
    return "".join(out)


def html_blocks(blocks, topics):
    """Paragraphs, headings and nested bullet lists."""
    out, depth = [], -1
    for kind, level, spans in blocks:
        if kind == "bullet":
            while depth < level:
                out.append("<ul>")
                depth += 1
            while depth > level:
                out.append("</li></ul>")
                depth -= 1
            if out[-1] != "<ul>":
                out.append("</li>")
            out.append(f"<li>{html_spans(spans, topics)}")
            continue
        while depth >= 0:
            out.append("</li></ul>")
            depth -= 1
        tag = "h3" if kind == "heading" else "p"
        out.append(f"<{tag}>{html_spans(spans, topics)}</{tag}>")
    while depth >= 0:
        out.append("</li></ul>")
        depth -= 1
    return "\n".join(out)


HTML_STYLE = """
:root { color-scheme: light dark; --accent: #2f7de1; }
body { font: 16px/1.5 system-ui, sans-serif; margin: 0 auto; max-width: 46rem; padding: 1rem 1rem 4rem; }
h1 { font-size: 1.4rem; } h2 { font-size: 1.2rem; margin-top: 2.5rem; } h3 { font-size: 1rem; }
a { color: var(--accent); } code { font: .95em ui-monospace, monospace; }
section { scroll-margin-top: 1rem; } .top { font-size: .85rem; }
"""


def generate_html(root, out_dir):
    contents = read_contents(os.path.join(root, "contents.txt"))
    folder = os.path.join(out_dir, "help")
    os.makedirs(folder, exist_ok=True)
    for lang in LANGUAGES:
        topics, index, strings = build_language(root, lang, contents)
        title = strings["window"]
        back = strings["contents"].replace("&", "")
        order = [index[key] for key, _ in contents]
        body = []
        for i in order:
            t = topics[i]
            heading = "h1" if t["key"] == (0, "") else "h2"
            top = "" if t["key"] == (0, "") else f'\n<p class="top"><a href="#t0">{html.escape(back)}</a></p>'
            body.append(f'<section id="{anchor(t)}">\n<{heading}>{html_text(t["title"])}</{heading}>\n'
                        f'{html_blocks(t["resolved"], topics)}{top}\n</section>')
        page = (f'<!doctype html>\n<html lang="{lang}">\n<head>\n<meta charset="utf-8">\n'
                '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
                f'<title>{html.escape(title)}</title>\n<link rel="icon" href="data:,">\n'
                f'<style>{HTML_STYLE}</style>\n</head>\n<body>\n' + "\n".join(body) + "\n</body>\n</html>\n")
        path = os.path.join(folder, f"{lang}.html")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                if f.read() == page:
                    continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(page)


if __name__ == "__main__":
    args = sys.argv[1:]
    html_mode = "--html" in args
    if html_mode:
        args.remove("--html")
    if len(args) != 2:
        sys.exit("usage: helpgen.py HELP_DIR OUTPUT.cpp\n       helpgen.py --html HELP_DIR OUT_DIR")
    try:
        if html_mode:
            generate_html(args[0], args[1])
        else:
            generate(args[0], args[1])
    except HelpError as e:
        sys.exit(f"helpgen: {e}")
