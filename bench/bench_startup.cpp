// Time from process start to the login window shown, over several runs.
// Usage: bench_startup [runs]   (runs kalawa offscreen with the init.ini beside it)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

// Launches KALAWA_PROGRAM `runs` times (default 10, at least 1) with --startup-probe on the
// offscreen platform. Each launch is timed until "login-shown" appears on its standard output, and
// the bench prints min, median and max; a run that never prints the marker ends it with exit code
// 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral(KALAWA_PROGRAM), {QStringLiteral("--startup-probe")});
        QByteArray out;
        // Output arrives in chunks, so the marker is searched for in everything read so far. The
        // loop also ends after 30 s with nothing new or when the process closes.
        while (!out.contains("login-shown") && process.waitForReadyRead(30000))
            out += process.readAllStandardOutput();
        // Read before waiting for the exit, so shutdown time is left out.
        const qint64 elapsed = timer.elapsed();
        process.waitForFinished(30000);
        if (!out.contains("login-shown")) {
            std::fprintf(stderr, "kalawa did not show its login window\n");
            return 1;
        }
        times << elapsed;
    }
    // The median is at index size/2: with 10 runs, index 5, the upper of the two middle values.
    std::sort(times.begin(), times.end());
    std::printf("start to login window: min %lld ms, median %lld ms, max %lld ms over %d runs\n",
        static_cast<long long>(times.first()), static_cast<long long>(times.at(times.size() / 2)),
        static_cast<long long>(times.last()), runs);
    return 0;
}
