#pragma once
// Runs of the batch program inside the test: a scratch folder with the data
// files of the corpus, and RunBatch with its standard output and error caught.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch/run.h"
#include "tests/files_fixture.h"

namespace kov::batch::test {

using kov::test::ReadWhole;
using kov::test::SortedNames;
using kov::test::WriteWhole;

struct BatchRun {
  int code = -1;
  std::string out;
  std::string err;
};

inline std::string Slurp(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

using CsvFields = std::vector<std::string>;

// Every line of a CSV text (the header too), split at its commas.
inline std::vector<CsvFields> CsvRows(const std::string& text) {
  std::vector<CsvFields> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    CsvFields f;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
      f.push_back(line.substr(start, comma - start));
    }
    f.push_back(line.substr(start));
    rows.push_back(f);
  }
  return rows;
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path corpus = std::filesystem::path(KOVALEN_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_data_file";
    std::filesystem::copy_file(corpus / "default-dipole-87.dat", dir_ / "DIPOLE.DAT");
    std::filesystem::copy_file(corpus / "grounded-two-wire-loads-87.dat", dir_ / "GROUND.DAT");
    std::filesystem::copy_file(corpus / "plane-wave-load-87.dat", dir_ / "PLANE.DAT");
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs with `args`, where "@NAME" stands for the scratch folder's NAME.
  BatchRun Run(std::vector<std::string> args) const {
    for (std::string& a : args) {
      if (!a.empty() && a[0] == '@') a = Path(a.substr(1));
    }
    std::vector<std::string_view> views(args.begin(), args.end());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    BatchRun r;
    r.code = RunBatch(views, out, err);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }

  kov::test::TempFolder folder_;  // the scratch folder, removed with the test
  const std::filesystem::path dir_ = folder_.Path();
};

class BatchJobsTest : public BatchTest {
 protected:
  // The run of `args` with --jobs 1, checked to succeed and to be the same
  // byte for byte with --jobs 8.
  BatchRun OnOneAndEightJobs(const std::vector<std::string>& args) {
    std::vector<std::string> one = args, eight = args;
    one.insert(one.end(), {"--jobs", "1"});
    eight.insert(eight.end(), {"--jobs", "8"});
    const BatchRun a = Run(one), b = Run(eight);
    EXPECT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    return a;
  }
};

}  // namespace kov::batch::test
