#!/usr/bin/env python3
"""Maths trees from their compact written form.

Formulas are easier to write and review as text than as nested JSON arrays.
This module reads the compact form and gives the manifest's tree:

  g{a b c}            ["g", [a, b, c]]           a group
  i:x n:x o:x p:x     ["i", "x"] ...             identifier, number, operator,
  r:x k:x                                        punctuation, upright, bold
  t:"text"            ["t", "text"]              prose inside a formula
  s:1.0               ["s", 1.0]                 a space of so many ems
  _(base; sub)        ["_", base, sub]           subscript
  ^(base; sup)        ["^", base, sup]           superscript
  ^_(base; sub; sup)  ["^_", base, sub, sup]     both
  f(num; den)         ["f", num, den]            fraction
  q(x)                ["q", x]                   square root
  a:ACC(x)            ["a", "ACC", x]            accent
  L:SYM(low; high)    ["L", "SYM", low, high]    large operator, "-" a null limit
  d:OPEN,CLOSE(x)     ["d", "OPEN", "CLOSE", x]  delimited group

The text of an atom runs to the next space, ";", ")" or "}", but its first
character is always taken, so r:( and r:) are brackets; two spaces after an
atom mean that its text ends in one space. A list of condition trees is
written with its entries separated by "||", "-" for a condition without a
tree (see conditions()).

usage: compact_math.py '<tree>'   prints the tree as JSON
"""
import json
import sys

ATOMS = set("inoprkt")
STOPS = set(" ;)}")


class CompactError(Exception):
    pass


class Reader:
    def __init__(self, text):
        self.text = text
        self.at = 0

    def fail(self, message):
        raise CompactError(f"{message} at {self.at} in {self.text!r}")

    def peek(self, word):
        return self.text.startswith(word, self.at)

    def expect(self, word):
        if not self.peek(word):
            self.fail(f"expected {word!r}")
        self.at += len(word)

    def spaces(self):
        while self.at < len(self.text) and self.text[self.at] == " ":
            self.at += 1

    def atom_text(self):
        start = self.at
        if self.at >= len(self.text):
            self.fail("an atom needs a text")
        self.at += 1
        while self.at < len(self.text) and self.text[self.at] not in STOPS:
            self.at += 1
        if self.peek("  "):
            self.at += 1
        return self.text[start:self.at]

    def quoted(self):
        self.expect('"')
        end = self.text.find('"', self.at)
        if end < 0:
            self.fail("unclosed text")
        value = self.text[self.at:end]
        self.at = end + 1
        return value

    def up_to(self, stop):
        end = self.text.find(stop, self.at)
        if end < 0:
            self.fail(f"expected {stop!r}")
        value = self.text[self.at:end]
        self.at = end + len(stop)
        return value

    def arguments(self, count):
        """(x; y; ...): count nodes, "-" for null."""
        self.expect("(")
        values = []
        for index in range(count):
            self.spaces()
            if self.peek("-") and self.text[self.at + 1:self.at + 2] in (";", ")"):
                self.at += 1
                values.append(None)
            else:
                values.append(self.node())
            self.spaces()
            self.expect(";" if index < count - 1 else ")")
        return values

    def node(self):
        text = self.text
        if self.peek("g{"):
            self.at += 2
            items = []
            while True:
                self.spaces()
                if self.peek("}"):
                    self.at += 1
                    return ["g", items]
                items.append(self.node())
        for tag, count in (("^_(", 3), ("_(", 2), ("^(", 2), ("f(", 2), ("q(", 1)):
            if self.peek(tag):
                self.at += len(tag) - 1
                return [tag[:-1]] + self.arguments(count)
        if self.peek("a:"):
            self.at += 2
            name = self.up_to("(")
            self.at -= 1
            return ["a", name] + self.arguments(1)
        if self.peek("L:"):
            self.at += 2
            symbol = self.up_to("(")
            self.at -= 1
            return ["L", symbol] + self.arguments(2)
        if self.peek("d:"):
            self.at += 2
            opening = text[self.at]
            self.at += 1
            self.expect(",")
            closing = text[self.at]
            self.at += 1
            return ["d", opening, closing] + self.arguments(1)
        if self.peek("s:"):
            self.at += 2
            return ["s", float(self.atom_text())]
        if self.at + 1 < len(text) and text[self.at] in ATOMS and text[self.at + 1] == ":":
            tag = text[self.at]
            self.at += 2
            return [tag, self.quoted() if tag == "t" else self.atom_text()]
        self.fail("not a node")


def tree(text):
    """The maths tree of one compact formula."""
    reader = Reader(text.strip())
    node = reader.node()
    reader.spaces()
    if reader.at != len(reader.text):
        reader.fail("text after the formula")
    return node


def conditions(text):
    """The trees of a condition list: entries separated by "||", "-" for none."""
    return [None if part.strip() == "-" else tree(part) for part in text.split("||")]


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    print(json.dumps(tree(sys.argv[1]), ensure_ascii=False))
