"""The benchmark report's tables from a small results folder: medians and ranges over runs,
ratios per repetition, ratio lines of scripts in the comparison table, and what was not measured."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ["TONVALE_SOURCE_DIR"], "benchmarks"))
import report  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "report_fixture")


class ReportTable(unittest.TestCase):
    def setUp(self):
        self.text = report.report(FIXTURE, 3, "a test machine")
        self.lines = self.text.splitlines()

    def section(self, heading):
        start = self.lines.index(heading)
        rows = []
        for line in self.lines[start + 1:]:
            if line.startswith("## "):
                break
            if line.startswith("| ") and not line.startswith("| program"):
                rows.append(line)
        return rows

    def test_medians_and_ranges_over_repetitions(self):
        rows = self.section("## Google Benchmark programs")
        self.assertIn("| bench_gdi_colour_replacement | FiveBlits | 2 ms | 1–3 | 3 |", rows)
        self.assertIn("| bench_gdi_colour_replacement | PixelLoop | 3 ms | 2–4 | 3 |", rows)

    def test_ratios_pair_the_same_repetition(self):
        rows = self.section("## Comparisons, measured side by side in the same run")
        # 2/4, 3/3, 1/2: median 0.5, not the ratio of the medians (2/3).
        self.assertIn("| bench_gdi_colour_replacement | FiveBlits / PixelLoop | 0.5 | 0.5–1 | 3 |", rows)

    def test_script_ratio_lines_go_to_the_comparisons_by_folder(self):
        rows = self.section("## Comparisons, measured side by side in the same run")
        self.assertIn("| mci/compare_cpu.sh | CPU ratio (ours / arecord) (goal <= 1) | 0.95 | 0.9–1.1 | 3 |", rows)
        others = self.section("## Whole-process programs")
        self.assertIn("| mci/compare_cpu.sh | ours: **0.19** [0.18–0.2] s CPU over 30 s | 3 |", others)

    def test_what_was_not_measured_is_listed(self):
        self.assertIn("- mci_memory_flat failed: out of memory", self.lines)
        self.assertIn("Machine: a test machine.", self.lines)


if __name__ == "__main__":
    unittest.main()
