// One fit against a shelf-list store, once the store is open: the requests
// come from a file of CLASS<TAB>HEADING<TAB>TITLE<TAB>YEAR<TAB>CUTTER lines
// (bench/shelf.sh makes both). Goal: under 1 ms a fit on a store of
// 1,000,000 call numbers.
//   bench_fit STORE REQUESTS [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "callnumber/call_number.h"
#include "shelflist/fit.h"
#include "shelflist/store.h"

namespace {

std::unique_ptr<shelfkey::shelflist::Store> store;
std::vector<shelfkey::shelflist::FitRequest> requests;

void BM_FitIntoStore(benchmark::State& state) {
  std::size_t i = 0, fitted = 0;
  for (auto _ : state) {
    shelfkey::shelflist::FitResult result;
    const auto status = shelfkey::shelflist::Fit(*store, requests[i++ % requests.size()], result);
    if (status.ok()) ++fitted;
    benchmark::DoNotOptimize(result);
  }
  state.counters["fitted"] = benchmark::Counter(static_cast<double>(fitted) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FitIntoStore)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_fit STORE REQUESTS [benchmark options]\n");
    return 64;
  }
  using shelfkey::shelflist::Store;
  if (auto opened = Store::Open(argv[1], Store::Mode::kRead, store); !opened.ok()) {
    std::fprintf(stderr, "bench_fit: %s\n", opened.message().c_str());
    return 66;
  }
  if (auto held = store->HoldReading(); !held.ok()) {  // as a run of fits reads it
    std::fprintf(stderr, "bench_fit: %s\n", held.message().c_str());
    return 74;
  }
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line) && requests.size() < 10000;) {
    std::vector<std::string> cells;
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      cells.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    if (cells.size() < 5) continue;
    shelfkey::shelflist::FitRequest r;
    r.scheme = shelfkey::callnumber::Classification::kLc;
    r.classText = cells[0];
    r.heading = cells[1];
    r.title = cells[2];
    r.date = cells[3];
    r.tableCutter = cells[4];
    requests.push_back(std::move(r));
  }
  if (requests.empty()) {
    std::fprintf(stderr, "bench_fit: no requests in %s\n", argv[2]);
    return 66;
  }
  argv[2] = argv[0];
  int rest = argc - 2;
  benchmark::Initialize(&rest, argv + 2);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
