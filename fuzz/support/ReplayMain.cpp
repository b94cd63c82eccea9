// Replays the seed corpora of the fuzz targets through the normal build, without libFuzzer: every
// target of fuzz/targets/ is compiled into this one program under its own entry name (CMake renames
// each file's LLVMFuzzerTestOneInput), and ctest runs it once per target over that target's seed
// folder (label "fuzz"). A target's checks abort on a broken promise, exactly as under libFuzzer, so
// a seed that regresses fails its ctest entry; the file being read is printed first.
//
// Usage: fuzz_replay <target> <folder or file>...
// Exits 0 after every input ran; 2 on wrong use, an unknown target or no input at all (a target
// without seeds replays nothing, which the fuzzing rule does not allow).

#include "FuzzReplayTargets.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

QStringList inputsOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return {path};
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();  // the same order on every run
    return files;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <folder or file>...\n", argv[0]);
        return 2;
    }
    FuzzReplay::Entry entry = nullptr;
    for (const FuzzReplay::Target &t : FuzzReplay::kTargets)
        if (std::strcmp(t.name, argv[1]) == 0)
            entry = t.entry;
    if (!entry) {
        std::fprintf(stderr, "unknown fuzz target: %s\n", argv[1]);
        return 2;
    }
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        for (const QString &file : inputsOf(QFile::decodeName(argv[i]))) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 2;
            }
            const QByteArray data = f.readAll();
            std::printf("%s: %s (%d bytes)\n", argv[1], qPrintable(file), int(data.size()));
            std::fflush(stdout);
            entry(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "%s: no input to replay\n", argv[1]);
        return 2;
    }
    std::printf("%s: %d inputs replayed\n", argv[1], count);
    return 0;
}
