// Settings look-ups: 100,000 reads of one key from a settings file of a
// usual size (about 170 keys in four sections), as the record pipeline and
// the windows make them; the same in the two seconds after a write, while
// a read also compares the file's bytes; and the first read after another
// program changed the file.
#include "core/foundation/keappini.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

QByteArray usualFile(int variant)
{
    QByteArray b = "[Startup]\r\n";
    for (int i = 0; i < 80; ++i)
        b += "Kljuc" + QByteArray::number(i) + "=vrednost " + QByteArray::number(i) + "\r\n";
    b += "[Centrala]\r\n";
    for (int i = 0; i < 60; ++i)
        b += "Polje" + QByteArray::number(i) + "=" + QByteArray::number(i * 3) + "\r\n";
    b += "[PHILIPS]\r\nIncomingCallString=I\r\n[Run]\r\n";
    for (int i = 0; i < 30; ++i)
        b += "Izbor" + QByteArray::number(i) + "=1,2,3\r\n";
    b += "PDVProcenat=2" + QByteArray::number(variant % 10) + "\r\n";
    return b;
}

void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
}

// Argument 1: the file was written more than two seconds ago; 0: just now.
void BM_GetIniValue(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velmora.ini"));
    writeFile(file, usualFile(0));
    if (state.range(0) == 1)
        QThread::msleep(2100);
    const KEAppIni ini(file);
    const QString section = QStringLiteral("Run");
    const QString key = QStringLiteral("PDVProcenat");
    const QString fallback = QStringLiteral("20");
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.GetIniValue(section, key, fallback));
    if (ini.GetIniValue(section, key, fallback) != QLatin1String("20"))
        state.SkipWithError("wrong value");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIniValue)->Arg(1)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetIniValue)->Arg(0)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// Another program rewrites the file (not timed) before each read.
void BM_GetIniValueAfterChange(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velmora.ini"));
    const KEAppIni ini(file);
    int variant = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(file, usualFile(++variant));
        state.ResumeTiming();
        benchmark::DoNotOptimize(ini.GetIniValue(QStringLiteral("Run"), QStringLiteral("PDVProcenat"), QString()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIniValueAfterChange)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
