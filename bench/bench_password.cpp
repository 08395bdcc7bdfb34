// Time of one staff password check (hash and verify) at the program's
// iteration count; a login makes one check.
// Usage: bench_password [runs]

#include "accounts/password.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    const QString stored = kalawa::hashPassword(QStringLiteral("rahasia"));
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!kalawa::verifyPassword(QStringLiteral("rahasia"), stored)) {
            std::fprintf(stderr, "the password did not verify\n");
            return 1;
        }
        times << timer.elapsed();
    }
    std::sort(times.begin(), times.end());
    std::printf("iterations %d: password check median %lld ms, max %lld ms over %d runs\n", kalawa::kPasswordIterations,
        static_cast<long long>(times.at(times.size() / 2)), static_cast<long long>(times.last()), runs);
    return 0;
}
