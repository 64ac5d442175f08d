// The export's rows written away in sorted batches: where they go, that they come back as they
// went, and what the user is told when there is no room for them.
#include "production/export/exportrows.h"

#include <csignal>
#include <cstring>

#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "runtime/core/language.h"
#include "runtime/testsupport/tempdir.h"

namespace {

using zrv06::accounting::Row;
using zrv06::accounting::RowType;
using zrv06::accounting::SortedRows;

// Points TMPDIR at `path` while it lives.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const QString &path) : m_old(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryFolder()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray m_old;
    bool m_had;
};

template<size_t N>
void put(char (&field)[N], const char *text, char fill)
{
    std::memset(field, fill, N);
    std::memcpy(field, text, std::min(N, std::strlen(text)));
}

// Rows of every kind, with texts filled by blanks, by zeros and not filled, amounts of many
// places, negative and too large for 64 bits.
std::vector<Row> someRows(int count)
{
    std::vector<Row> rows;
    const rt::Decimal huge = *rt::Decimal::fromString(u"123456789012345678901234.5");
    for (int i = 0; i < count; ++i) {
        Row r;
        r.type = i % 3 == 0 ? RowType::Sale : i % 3 == 1 ? RowType::Payment : RowType::Transport;
        r.account = (i * 7919) % 13 - 3;
        r.crop = quint32(i % 5);
        r.item = qint64(i) * 1000003;
        const QByteArray text = "N" + QByteArray::number(i * 37 % 101);
        std::memcpy(r.text, text.constData(), size_t(text.size()));
        r.textSize = quint8(text.size());
        r.cost = i % 4 == 1;
        r.date = 80000 + i;
        put(r.dnNumber, text.constData(), ' ');
        r.agent = quint32(i);
        put(r.landCode, i % 2 ? "L1" : "", i % 2 ? ' ' : '\0');
        put(r.description, i % 5 == 0 ? "0123456789012345678901234567890123456789" : "Sale-Apples", ' ');
        r.description[30] = i % 7 == 0 ? '\0' : r.description[30];   // neither fill
        put(r.vatCode, i % 2 ? "S" : "", ' ');
        r.quantity = i % 6 == 0 ? 0 : i * 0.125 - 1;
        r.income = rt::Decimal::fromScaled(qint64(i) * 123457 - 999, 2);
        r.paid = i % 9 == 0 ? huge : rt::Decimal::fromScaled(-i, 18);
        r.costAmount = rt::Decimal::fromInt(i);
        r.vat = *rt::Decimal::fromString(u"-0.0001");
        r.palNumber = -qint64(i) * 99999999;
        r.firstNote = quint32(i * 3);
        r.firstPosition = qint64(i) << 40;
        rows.push_back(r);
    }
    return rows;
}

// Every field of a row, the amounts with their places.
auto fieldsOf(const Row &r)
{
    auto text = [](const auto &field) { return QByteArray(field, int(sizeof field)); };
    auto amount = [](const rt::Decimal &d) { return d.toString(); };
    return std::make_tuple(r.account, int(r.type), r.crop, r.item, std::string(r.textView()), r.cost, r.date,
                           text(r.dnNumber), r.agent, text(r.landCode), text(r.description), text(r.vatCode),
                           r.quantity, amount(r.income), amount(r.paid), amount(r.costAmount), amount(r.vat),
                           r.palNumber, r.firstNote, r.firstPosition);
}

// This process's open files in `folder` (unnamed ones included) and their bytes.
std::pair<int, qint64> openFilesIn(const QString &folder)
{
    int count = 0;
    qint64 bytes = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System)) {
        if (QFileInfo(fd.symLinkTarget()).absolutePath() != folder)
            continue;
        ++count;
        bytes += QFileInfo(fd.absoluteFilePath()).size();
    }
    return {count, bytes};
}

TEST(ExportRows, BatchesGoPackedToTheTemporaryFolderAndComeBackAsTheyWentLeavingNothing)
{
    rt::test::TempDir dir;
    const TemporaryFolder tmp(dir.path());
    const std::vector<Row> rows = someRows(100);
    std::vector<Row> expected;
    {
        SortedRows sorted(16);
        for (const Row &r : rows)
            ASSERT_NE(sorted.add(r), nullptr) << sorted.error().toStdString();
        const auto [files, bytes] = openFilesIn(dir.path());
        EXPECT_EQ(files, 6);   // 96 rows in six full batches, four left in memory
        EXPECT_GT(bytes, 0);
        EXPECT_LT(bytes, qint64(96 * sizeof(Row) / 2));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());

        std::vector<Row> out;
        ASSERT_TRUE(sorted.giveOut([&](const Row &r) {
            out.push_back(r);
            return true;
        })) << sorted.error().toStdString();
        // Payment rows each stay; sale and transport rows of one key join (none share one here).
        std::vector<Row> inOrder = rows;
        for (size_t i = 0; i < inOrder.size(); ++i)
            inOrder[i].met = i;
        std::stable_sort(inOrder.begin(), inOrder.end(), zrv06::accounting::rowBefore);
        ASSERT_EQ(out.size(), inOrder.size());
        for (size_t i = 0; i < out.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(fieldsOf(out[i]), fieldsOf(inOrder[i]));
        }
    }
    EXPECT_EQ(openFilesIn(dir.path()).first, 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

// No room left where the batches go (a file size limit stands in for a full disk): the export
// stops with a message naming the folder, in the user's language.
TEST(ExportRows, NoRoomForTheBatchesIsSaidInTheUsersLanguage)
{
    rt::test::TempDir dir;
    const TemporaryFolder tmp(dir.path());
    const std::vector<Row> rows = someRows(2000);
    const qint16 language = rt::languageNumber();
    for (const qint16 lang : {1, 2}) {
        SCOPED_TRACE(lang);
        rt::languageNumber() = lang;
        SortedRows sorted(1000);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool added = true;
        for (const Row &r : rows)
            if (!(added = sorted.add(r) != nullptr))
                break;
        const bool given = added && sorted.giveOut([](const Row &) { return true; });
        (void)setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_FALSE(given);
        EXPECT_EQ(sorted.error().toStdString(),
                  (lang == 1 ? QStringLiteral("There is no room left for the export's temporary files in %1. Free some "
                                              "space there, or name a folder with more room in TMPDIR, and export again.")
                             : QStringLiteral("Daar is nie meer plek vir die uitvoer se tydelike lêers in %1 nie. Maak "
                                              "plek daar, of noem 'n gids met meer plek in TMPDIR, en voer weer uit."))
                      .arg(dir.path())
                      .toStdString());
    }
    rt::languageNumber() = language;
}

} // namespace
