#!/usr/bin/env python3
"""The link check's own cases: each a tiny repository with the links that break or hold."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links  # noqa: E402


class SlugTest(unittest.TestCase):
    def test_headings_become_githubs_anchors(self):
        cases = [
            ("Racing", "racing"),
            ("The board's sender", "the-boards-sender"),
            ("SDL 1.2 libraries", "sdl-12-libraries"),
            ("The frame, start-up and memory", "the-frame-start-up-and-memory"),
            ("`make test` and `make_test`", "make-test-and-make_test"),
            ("`POST /api/runs?name=NAME`", "post-apirunsnamename"),
            ("World hashes (8 × hashCount bytes)", "world-hashes-8--hashcount-bytes"),
            ("A [link](x.md) and **bold** _words_", "a-link-and-bold-words"),
            ("snake_case stays", "snake_case-stays"),
            ("Ünïcode Wörds", "ünïcode-wörds"),
        ]
        for heading, slug in cases:
            with self.subTest(heading=heading):
                self.assertEqual(check_links.Slug(heading), slug)

    def test_a_repeated_heading_is_numbered(self):
        anchors = check_links.Anchors("# Tests\n## Tests\n## Tests\n")
        self.assertEqual(anchors, {"tests", "tests-1", "tests-2"})

    def test_headings_in_fences_do_not_count_and_setext_ones_do(self):
        text = "```\n# not a heading\n```\nSetext Title\n===\n| a |\n|---|\n    # indented code\n"
        self.assertEqual(check_links.Anchors(text), {"setext-title"})


class CheckLinksTest(unittest.TestCase):
    # Each case: the README's text, then whether the check finds a broken link and why.
    Cases = [
        ("an existing document", "[p](docs/play.md)", None),
        ("a missing document", "[p](docs/gone.md)", "no such file"),
        ("a missing picture", "![p](docs/gone.png)", "no such file"),
        ("an existing picture", "![p](docs/shot.png)", None),
        ("a heading that exists", "[p](docs/play.md#the-keys)", None),
        ("a repeated heading's second anchor", "[p](docs/play.md#the-keys-1)", None),
        ("a heading that does not exist", "[p](docs/play.md#the-mouse)", "no heading with the anchor #the-mouse"),
        ("a heading only inside a fence", "[p](docs/play.md#fenced)", "no heading"),
        ("the document's own heading", "# Top\n[p](#top)", None),
        ("the document's own missing heading", "# Top\n[p](#bottom)", "no heading"),
        ("a folder", "[p](docs)", None),
        ("outside the repository", "[p](../elsewhere.md)", "leads outside the repository"),
        ("another site", "[p](https://example.org/x.md#nowhere)", None),
        ("a link shown as code", "`[p](docs/gone.md)`", None),
        ("a link in a fenced example", "```\n[p](docs/gone.md)\n```", None),
        ("a reference definition", "[p]: docs/gone.md", "no such file"),
        ("an HTML picture", '<img src="docs/gone.png">', "no such file"),
        ("an anchor into a source file", "[p](src/main.cpp#L3)", None),
        ("an escaped space", "[p](docs/my%20notes.md#notes)", None),
        ("a picture inside a link", "[![p](docs/shot.png)](docs/gone.md)", "no such file"),
    ]

    def MakeRepository(self, readme):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        files = {
            "README.md": readme + "\n",
            "docs/play.md": "# Play\n## The keys\n## The keys\n```\n## Fenced\n```\n",
            "docs/my notes.md": "# Notes\n",
            "docs/shot.png": "",
            "src/main.cpp": "int main() {}\n",
        }
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as file:
                file.write(text)
        return root

    def test_each_link_is_judged(self):
        for what, readme, why in self.Cases:
            with self.subTest(what):
                faults, _ = check_links.CheckLinks(self.MakeRepository(readme))
                if why is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(why, faults[0])
                    self.assertTrue(faults[0].startswith("README.md:"), faults[0])

    def test_the_documents_link_to_each_other(self):
        root = self.MakeRepository("[p](docs/play.md)")
        with open(os.path.join(root, "docs/play.md"), "a", encoding="utf-8") as file:
            file.write("[back](../README.md#nowhere)\n")
        faults, _ = check_links.CheckLinks(root)
        self.assertEqual(faults, ["docs/play.md:7: link ../README.md#nowhere: no heading with the anchor #nowhere"])

    def test_a_repository_without_documents_fails(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        faults, _ = check_links.CheckLinks(root)
        self.assertEqual(len(faults), 1)


if __name__ == "__main__":
    unittest.main()
