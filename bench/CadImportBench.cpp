// Reading CAD files: a Nastran bulk-data file of 200,000 GRID and 200,000 CQUAD4 cards and an
// IGES file of 50 MB (lines, arcs and rational B-spline circles). Each reports its speed in
// bytes per second of processor time (bytes_per_second; the library divides by processor time)
// and, as counters, the file's size and the memory the read took at its peak (resident memory
// above what the process held before, the file's mapped pages included) against that size.
// Beside each reader a plain line reader (std::getline over the same file) runs outside the
// timing; its speed and the reader's, both in MB per processor second of the whole process, and
// their ratio are counters of the same row, so a loaded machine moves both alike.
// Aims: 100 MB/s or more, at least 0.1 of the line reader, at most three times the file's size.
// Then flat plates of 100,000 to 5,000,000 grid points, numbered from 1, at random, in four
// blocks far apart and in groups crafted to pile on a fixed hash, each read in its own row with its processor time per grid point; at the end
// the program prints, per numbering, the time per point of the largest plate against the
// smallest (aim: at most 2).
#include "BenchMemory.h"
#include "zo3dgl/CIGESRoot.h"
#include "zo3dgl/CNastranRoot.h"

#include "CadFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {

using bench::ResetPeak;
using bench::StatusKb;

/// The file, written once for all repetitions.
QString WriteFile(const char* name, const std::string& text)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), qint64(text.size()));
    return path;
}

/// 200,000 grid points on a 500 x 400 plate and 200,000 quadrilaterals on them, spread over
/// four properties.
std::string NastranFile()
{
    std::string out;
    out.reserve(24u << 20);
    const int nx = 500, ny = 400;
    auto id = [&](int i, int j) { return j * nx + i + 1; };
    char line[96];
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            std::snprintf(line, sizeof line, "GRID    %8d        %8.3f%8.3f%8.3f\n", id(i, j), i * 2.5, j * 2.5,
                          std::sin(i * 0.01) * 3.0);
            out += line;
        }
    int eid = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int i1 = (i + 1) % nx, j1 = (j + 1) % ny; // wraps round: 200,000 elements
            ++eid;
            std::snprintf(line, sizeof line, "CQUAD4  %8d%8d%8d%8d%8d%8d\n", eid, 1 + eid % 4, id(i, j), id(i1, j),
                          id(i1, j1), id(i, j1));
            out += line;
        }
    for (int p = 1; p <= 4; ++p) {
        std::snprintf(line, sizeof line, "PSHELL  %8d       1     1.5       1\n", p);
        out += line;
    }
    out += "MAT1           1  2.1+5             0.3  7.85-9\n";
    return out;
}

/// About 50 MB of curves: seven lines, two arcs and one rational circle in every ten entities.
std::string IgesFile()
{
    std::vector<CadFixtures::IgesEntity> entities;
    std::string circle = "8,2,0,1,0,0,0,0,0,.25,.25,.5,.5,.75,.75,1,1,1,";
    for (int i = 0; i < 9; ++i)
        circle += i % 2 ? "0.70710678118654757," : "1.,";
    circle += "3.,1.,0.,3.,3.,0.,1.,3.,0.,-1.,3.,0.,-1.,1.,0.,-1.,-1.,0.,1.,-1.,0.,3.,-1.,0.,3.,1.,0.,0.,1.;";
    size_t bytes = 0;
    char buf[160];
    for (int n = 0; bytes < (50u << 20); ++n) {
        const double x = n * 0.125, y = std::fmod(n * 0.37, 500.0);
        CadFixtures::IgesEntity e;
        switch (n % 10) {
        case 7:
        case 8:
            e.type = 100;
            std::snprintf(buf, sizeof buf, "%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f;", 1.5, x, y, x + 4.0, y, x, y + 4.0);
            e.params = buf;
            break;
        case 9:
            e.type = 126;
            e.params = circle;
            break;
        default:
            e.type = 110;
            std::snprintf(buf, sizeof buf, "%.6f,%.6f,%.6f,%.6f,%.6f,%.6f;", x, y, 0.0, x + 10.0, y + 5.0, 2.5);
            e.params = buf;
            break;
        }
        bytes += 162 + 81 * ((e.params.size() + 4) / 64 + 1);
        entities.push_back(std::move(e));
    }
    return CadFixtures::MakeIges(entities);
}

/// Processor seconds of the whole process so far.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// MB per processor second of the baseline: every line of the file read into a string, nothing
/// made of it. The best of three runs, as a reader's figure is a median of repetitions.
double LineReaderSpeed(const QString& path, qint64 size)
{
    double best = 0.0;
    for (int run = 0; run < 3; ++run) {
        const double start = ProcessSeconds();
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::string line;
        size_t bytes = 0;
        while (std::getline(in, line))
            bytes += line.size() + 1;
        benchmark::DoNotOptimize(bytes);
        const double seconds = ProcessSeconds() - start;
        if (seconds > 0.0)
            best = std::max(best, double(size) / (1 << 20) / seconds);
    }
    return best;
}

/// What the reads of a row took: processor seconds in all, and the highest peak.
struct ReadCost {
    double seconds = 0.0;
    double peakBytes = 0.0;
};

/// Reads with a new root each time; `read` makes the root and reads. Before each read the
/// allocator gives back the memory it keeps free (what making the file and earlier reads left),
/// so every read gets its memory from the system as the first read of a program does, and the
/// peak counts all of it.
template <class ReadOnce>
ReadCost ReadEach(benchmark::State& state, ReadOnce read)
{
    ReadCost cost;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const long before = StatusKb("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        const double start = ProcessSeconds();
        auto root = read();
        benchmark::DoNotOptimize(root.get());
        cost.seconds += ProcessSeconds() - start;
        state.PauseTiming();
        cost.peakBytes = std::max(cost.peakBytes, double(StatusKb("VmHWM") - before) * 1024.0);
        root = nullptr;
        state.ResumeTiming();
    }
    return cost;
}

/// Reads the file as ReadEach does, and sets the row's counters against the line reader.
template <class ReadOnce>
void ReadRepeatedly(benchmark::State& state, const QString& path, ReadOnce read)
{
    const qint64 size = QFile(path).size();
    const ReadCost cost = ReadEach(state, read);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["file_MB"] = double(size) / (1 << 20);
    state.counters["peak_MB"] = cost.peakBytes / (1 << 20);
    state.counters["peak_per_file"] = cost.peakBytes / double(size);
    const double reader = cost.seconds > 0.0 ? double(size) / (1 << 20) * double(state.iterations()) / cost.seconds : 0.0;
    const double lines = LineReaderSpeed(path, size);
    state.counters["reader_MBps"] = reader;
    state.counters["lines_MBps"] = lines;
    state.counters["ratio"] = lines > 0.0 ? reader / lines : 0.0;
}

void BM_ReadNastran200k(benchmark::State& state)
{
    static const QString path = WriteFile("plate.bdf", NastranFile());
    ReadRepeatedly(state, path, [&] {
        csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("plate.bdf"), 2, 1.0f, 1);
        root->Read(path);
        return root;
    });
}
BENCHMARK(BM_ReadNastran200k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_ReadIges50MB(benchmark::State& state)
{
    static const QString path = WriteFile("curves.igs", IgesFile());
    ReadRepeatedly(state, path, [&] {
        csRef<CIGESRoot> root = new CIGESRoot(QStringLiteral("curves.igs"));
        root->Read(path);
        return root;
    });
}
BENCHMARK(BM_ReadIges50MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

/// How the grid points of a plate are numbered.
enum EPlateIds { kIdsFromOne, kIdsRandom, kIdsInBlocks, kIdsCrafted };
const char* const kPlateIdNames[] = {"from 1", "random", "in blocks", "crafted"};

/// The ids of `count` points in the order of the file: 1 to count; distinct ids drawn from all
/// that the small field holds (1 to 99,999,999); four runs each starting at a multiple of 2^24;
/// or a numbering crafted against a fixed hash.
std::vector<DWORD> PlateIds(size_t count, EPlateIds layout)
{
    if (layout == kIdsCrafted) {
        const std::vector<unsigned> crafted = CadFixtures::CraftedGridIds(count);
        return std::vector<DWORD>(crafted.begin(), crafted.end());
    }
    std::vector<DWORD> ids(count);
    if (layout == kIdsFromOne) {
        for (size_t i = 0; i < count; ++i)
            ids[i] = DWORD(i + 1);
    } else if (layout == kIdsInBlocks) {
        const size_t perBlock = (count + 3) / 4;
        for (size_t i = 0; i < count; ++i)
            ids[i] = DWORD((i / perBlock) << 24) + DWORD(i % perBlock) + 1;
    } else {
        constexpr DWORD kMaxId = 99'999'999;
        std::vector<bool> taken(kMaxId + 1);
        std::mt19937 random(83);
        std::uniform_int_distribution<DWORD> pick(1, kMaxId);
        for (size_t i = 0; i < count;) {
            const DWORD id = pick(random);
            if (!taken[id]) {
                taken[id] = true;
                ids[i++] = id;
            }
        }
    }
    return ids;
}

/// A flat plate of 600 points a row (`count` rounded down to whole rows) with a quadrilateral on
/// every square, written straight to the file: the text of the largest is half a gigabyte.
void WritePlate(const QString& path, size_t count, EPlateIds layout)
{
    constexpr size_t kRow = 600;
    const size_t rows = count / kRow;
    const std::vector<DWORD> ids = PlateIds(rows * kRow, layout);
    FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f)
        return;
    char line[96];
    for (size_t j = 0; j < rows; ++j)
        for (size_t i = 0; i < kRow; ++i) {
            std::snprintf(line, sizeof line, "GRID    %8u        %8.2f%8.2f%8.2f\n", ids[j * kRow + i], i * 2.5,
                          j * 2.5, 0.0);
            std::fputs(line, f);
        }
    unsigned eid = 0;
    for (size_t j = 0; j + 1 < rows; ++j)
        for (size_t i = 0; i + 1 < kRow; ++i) {
            const size_t a = j * kRow + i;
            std::snprintf(line, sizeof line, "CQUAD4  %8u       1%8u%8u%8u%8u\n", ++eid, ids[a], ids[a + 1],
                          ids[a + kRow + 1], ids[a + kRow]);
            std::fputs(line, f);
        }
    std::fputs("PSHELL         1       1     1.5       1\nMAT1           1  2.1+5             0.3  7.85-9\n", f);
    std::fclose(f);
}

/// The lowest processor time per grid point of each plate read: by numbering, then by size.
std::map<int, std::map<int64_t, double>>& PlateTimes()
{
    static std::map<int, std::map<int64_t, double>> times;
    return times;
}

/// Plate args: the grid points, the numbering. One plate file is on disk at a time (the
/// repetitions of a row run one after another); the next row's takes its place.
void BM_ReadNastranPlate(benchmark::State& state)
{
    static QTemporaryDir dir;
    static std::pair<int64_t, int64_t> written{0, -1};
    const int64_t count = state.range(0);
    const auto layout = EPlateIds(state.range(1));
    const QString path = dir.filePath(QStringLiteral("plate.bdf"));
    if (written != std::make_pair(count, int64_t(layout))) {
        QFile::remove(path);
        WritePlate(path, size_t(count), layout);
        written = {count, int64_t(layout)};
    }
    const qint64 size = QFile(path).size();
    if (size == 0) {
        state.SkipWithError("the plate file could not be written");
        return;
    }
    int grids = 0;
    const ReadCost cost = ReadEach(state, [&] {
        csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("plate.bdf"), 2, 1.0f, 1);
        root->Read(path);
        grids = root->GetGridMap().GetCount();
        return root;
    });
    const double perGrid = grids > 0 ? cost.seconds / double(state.iterations()) / grids : 0.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["grids"] = grids;
    state.counters["ns_per_grid"] = perGrid * 1e9;
    state.counters["file_MB"] = double(size) / (1 << 20);
    state.counters["peak_per_file"] = cost.peakBytes / double(size);
    double& best = PlateTimes()[int(layout)][count];
    if (best == 0.0 || perGrid < best)
        best = perGrid;
}
BENCHMARK(BM_ReadNastranPlate)
    ->ArgNames({"grids", "ids"})
    ->ArgsProduct({{100'000, 360'000, 1'000'000, 1'920'000, 5'000'000}, {kIdsFromOne, kIdsRandom, kIdsInBlocks, kIdsCrafted}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [layout, bySize] : PlateTimes()) {
        if (bySize.size() < 2)
            continue;
        const auto& [small, smallTime] = *bySize.begin();
        const auto& [large, largeTime] = *bySize.rbegin();
        std::printf("Nastran plates, ids %s: %.0f ns a grid point at %lld points, %.0f at %lld: %.2f times\n",
                    kPlateIdNames[layout], smallTime * 1e9, static_cast<long long>(small), largeTime * 1e9,
                    static_cast<long long>(large), smallTime > 0.0 ? largeTime / smallTime : 0.0);
    }
    return 0;
}
