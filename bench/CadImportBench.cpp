// Reading CAD files: a Nastran bulk-data file of 200,000 GRID and 200,000 CQUAD4 cards and an
// IGES file of 50 MB (lines, arcs and rational B-spline circles). Each reports its speed in
// bytes per second of processor time (bytes_per_second; the library divides by processor time)
// and, as counters, the file's size and the memory the read took at its peak (resident memory
// above what the process held before, the file's mapped pages included) against that size.
// Beside each reader a plain line reader (std::getline over the same file) runs outside the
// timing; its speed and the reader's, both in MB per processor second of the whole process, and
// their ratio are counters of the same row, so a loaded machine moves both alike.
// Aims: 100 MB/s or more, at least 0.1 of the line reader, at most three times the file's size.
#include "BenchMemory.h"
#include "zo3dgl/CIGESRoot.h"
#include "zo3dgl/CNastranRoot.h"

#include "CadFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <malloc.h>
#include <string>
#include <time.h>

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

/// Reads the file with a new root each time; `read` makes the root and reads. Before each read
/// the allocator gives back the memory it keeps free (what making the file and earlier reads
/// left), so every read gets its memory from the system as the first read of a program does, and
/// the peak counts all of it.
template <class ReadOnce>
void ReadRepeatedly(benchmark::State& state, const QString& path, ReadOnce read)
{
    const qint64 size = QFile(path).size();
    double peakBytes = 0.0;
    double readSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const long before = StatusKb("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        const double start = ProcessSeconds();
        auto root = read();
        benchmark::DoNotOptimize(root.get());
        readSeconds += ProcessSeconds() - start;
        state.PauseTiming();
        peakBytes = std::max(peakBytes, double(StatusKb("VmHWM") - before) * 1024.0);
        root = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["file_MB"] = double(size) / (1 << 20);
    state.counters["peak_MB"] = peakBytes / (1 << 20);
    state.counters["peak_per_file"] = peakBytes / double(size);
    const double reader = readSeconds > 0.0 ? double(size) / (1 << 20) * double(state.iterations()) / readSeconds : 0.0;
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

} // namespace
BENCHMARK_MAIN();
