// Replays the inputs the fuzzers once crashed on (tests/fuzz-regressions/<target>/) and their
// seed corpora (fuzz/corpus/<target>/) through the same entry functions, built normally.
#include "../../fuzz/targets.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QStringList inputsOf(const QString& folder) {
    QStringList files;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        files << f.filePath();
    return files;
}

void replay(const QString& root, bool mustHaveInputs) {
    for (const qvfuzz::Target& t : qvfuzz::Targets()) {
        const QStringList inputs = inputsOf(root + u'/' + QLatin1String(t.name));
        if (mustHaveInputs) {
            EXPECT_FALSE(inputs.isEmpty()) << "no seed inputs for " << t.name;
        }
        for (const QString& input : inputs) {
            SCOPED_TRACE(input.toStdString());
            QFile f(input);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            t.run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        }
    }
}

} // namespace

TEST(FuzzRegressions, CrashInputsReplayCleanly) {
    replay(QStringLiteral(QUORVIN_FUZZ_REGRESSIONS), false);
}

TEST(FuzzRegressions, SeedCorporaReplayCleanly) {
    replay(QStringLiteral(QUORVIN_FUZZ_CORPUS), true);
}

// A folder of kept inputs whose name is no target would never be replayed.
TEST(FuzzRegressions, EveryFolderNamesATarget) {
    for (const QString& root :
         {QStringLiteral(QUORVIN_FUZZ_REGRESSIONS), QStringLiteral(QUORVIN_FUZZ_CORPUS)})
        for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            EXPECT_NE(qvfuzz::FindTarget(name.toUtf8().constData()), nullptr)
                << root.toStdString() << name.toStdString();
}
