// Cost of one GetCut4FigVB call next to its floor, the bare cost of opening
// the same table file, reading 16 bytes of it and closing it, on tables of
// 16,000 and 200,000 entries in the writer's own layout (all records in the
// first 4 KiB) and in groups of 8 entries (a valid layout that another
// writer makes, whose record section runs to 32 KiB and 400 KiB). The cases
// run in interleaved, repeated rounds; the medians give the ratios.
// Also the batch search's lookup alone, on the decoded entries in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_tables.h"
#include "shelfkey/decoded_table.h"
#include "shelfkey/filing_key.h"
#include "shelfkey.h"

namespace {

struct Table {
  std::size_t entries;
  std::size_t groupSize;  // 0: the writer's own
  const char* goal;
  std::string path;
  std::string Name() const {
    return std::to_string(entries) + (groupSize == 0 ? "/own" : "/groups-of-" + std::to_string(groupSize));
  }
};

std::vector<Table>& Tables() {
  static std::vector<Table> tables = {{16000, 0, "1.5", {}}, {16000, 8, "2", {}}, {200000, 0, "1.5", {}},
                                      {200000, 8, "-", {}}};
  return tables;
}

std::vector<std::string>& Headings() {
  static std::vector<std::string> headings;
  return headings;
}

void Prepare(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (Table& t : Tables()) {
    const auto bytes = bench::MakeTable(t.entries, t.groupSize);
    if (bytes.empty()) {
      std::fprintf(stderr, "cannot build the table %s\n", t.Name().c_str());
      std::abort();
    }
    t.path = (dir / ("table-" + std::to_string(t.entries) + "-" + std::to_string(t.groupSize) + ".idx")).string();
    std::FILE* f = std::fopen(t.path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 1024; ++i) Headings().push_back(bench::RandomName(rng) + ", " + bench::RandomName(rng));
}

void EntryPoint(benchmark::State& state, const Table* table) {
  char result[26];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetCut4FigVB(table->path.c_str(), Headings()[i++ & 1023].c_str(), result));
  }
}

void Floor(benchmark::State& state, const Table* table) {
  unsigned char buffer[16];
  for (auto _ : state) {
    std::FILE* f = std::fopen(table->path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer, 1, sizeof buffer, f));
    std::fclose(f);
  }
}

void Decoded(benchmark::State& state, const Table* table) {
  const auto decoded = shelfkey::DecodedTable::Decode(bench::MakeTable(table->entries, table->groupSize));
  shelfkey::FilingKey key;
  std::size_t i = 0;
  for (auto _ : state) {
    shelfkey::MakeFilingKey(Headings()[i++ & 1023].c_str(), key);
    benchmark::DoNotOptimize(decoded->Find(key));
  }
}

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
  const auto dir = std::filesystem::temp_directory_path() / ("shelfkey-bench-" + std::to_string(getpid()));
  Prepare(dir);
  for (const Table& t : Tables()) {
    benchmark::RegisterBenchmark(("entry point " + t.Name()).c_str(), EntryPoint, &t);
    benchmark::RegisterBenchmark(("floor " + t.Name()).c_str(), Floor, &t);
    if (t.groupSize == 0) benchmark::RegisterBenchmark(("decoded search " + t.Name()).c_str(), Decoded, &t);
  }
  // Repeated, interleaved rounds unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=7", interleave = "--benchmark_enable_random_interleaving=true",
              aggregates = "--benchmark_report_aggregates_only=true", minTime = "--benchmark_min_time=0.05";
  for (std::string* flag : {&repetitions, &interleave, &aggregates, &minTime}) args.insert(args.begin() + 1, flag->data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\nmedians of interleaved rounds:\n");
  for (const Table& t : Tables()) {
    const double call = collector.nanoseconds["entry point " + t.Name()];
    const double bare = collector.nanoseconds["floor " + t.Name()];
    if (call > 0 && bare > 0) {
      std::printf("GetCut4FigVB, %-22s %6.0f ns per call; open, read 16 bytes, close: %5.0f ns; ratio %.2f (goal: at most %s)\n",
                  (t.Name() + ":").c_str(), call, bare, call / bare, t.goal);
    }
  }
  for (const Table& t : Tables()) {
    const double decoded = collector.nanoseconds["decoded search " + t.Name()];
    if (decoded > 0) std::printf("filing key and decoded search, %s: %.0f ns\n", t.Name().c_str(), decoded);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
