// Makes the one-, five- and ten-year databases the benchmarks read (see
// bench/history/History.h), in the folder given (default: the system's
// temporary folder), and prints their sizes. A file made today is kept.
//
//   build/bench/bench_make_history [FOLDER]
#include "history/History.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    for (int years : {1, 5, 10}) {
        const QString file = QDir(folder).filePath(vt::bench::historyFileName(years));
        QElapsedTimer t;
        t.start();
        if (!vt::bench::makeHistory(file, years)) {
            std::fprintf(stderr, "%s could not be made\n", qUtf8Printable(file));
            return 1;
        }
        std::printf("%2d years: %s, %.0f MB (%.1f s)\n", years, qUtf8Printable(file),
                    double(QFileInfo(file).size()) / (1024.0 * 1024.0), double(t.elapsed()) / 1000.0);
    }
    return 0;
}
