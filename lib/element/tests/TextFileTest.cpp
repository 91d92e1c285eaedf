// The line-oriented text file: a text that carries the program's stamp is taken only whole, a text
// without it is read as written.
#include "element/CZoTextFile.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Returns the checker's complaint, empty if the text is accepted, and verifies on the way that the
// check leaves the device where it was.
QString WholeCheck(const QByteArray& bytes, const QString& endMark = QString())
{
    // QBuffer works on a non-const array that it does not own, so the copy has to live as long as
    // the buffer.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    buffer.seek(bytes.size() / 2); // the position a reader has reached stays
    CZoTextFile file(&buffer, QStringLiteral("/data/f.txt"));
    const qint64 before = buffer.pos();
    const QString why = file.CheckStampedWhole(endMark);
    EXPECT_EQ(buffer.pos(), before);
    return why;
}

TEST(TextFileTest, AStampedTextIsWholeOnlyWithItsLastLineEndAndEndMark)
{
    // Cutting six bytes removes "e-01" and the line end and leaves "2.50000000", which still reads
    // as a number but ten times too large. Only the missing line end gives such a cut away.
    const QByteArray stamped = "#@2026/01/02 10:00 Harlo 4 [Kind]\r\nA\t1\r\nB\t2.50000000e-01\r\n";
    // Chopping two bytes takes just the line end after the mark; chopping three leaves "#EN". Both
    // end inside the last line, so that is the complaint expected, not a missing mark.
    const QByteArray marked = "#@2026/01/02 10:00 Harlo 4 [Kind]\r\n#SYSTEM\tS\r\n#END\r\n";
    // The blank runs place the stamp around a 4096-byte boundary: after 4095 newlines "#" is at
    // offset 4095 and "@" at 4096, so a reader taking 4096 bytes at a time sees the stamp in two
    // pieces. An empty mark asks for no end line, and a text without a stamp passes even if the
    // mark is absent.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* mark;
        const char* says; ///< empty: whole
    } cases[] = {
        {"stamped, whole", stamped, "", ""},
        {"stamped, LF line ends", QByteArray(stamped).replace("\r\n", "\n"), "", ""},
        {"stamped, value cut", stamped.left(stamped.size() - 6), "", "ends inside its last line"},
        {"stamped, CR without LF", stamped.chopped(1), "", "ends inside its last line"},
        {"stamped, only the stamp, cut", stamped.left(10), "", "ends inside its last line"},
        {"stamp line alone", "#@\n", "", ""},
        {"marked, whole", marked, "#END", ""},
        {"marked, blank lines after the mark", marked + "\r\n \t\r\n\n", "#END", ""},
        {"marked, mark without its line end", marked.chopped(2), "#END", "ends inside its last line"},
        {"marked, mark cut", marked.chopped(3), "#END", "ends inside its last line"},
        {"marked, mark missing", marked.left(marked.indexOf("#END")), "#END", "before its end line \"#END\""},
        {"marked, mark inside a longer line", QByteArray(marked).replace("#END", "X#END"), "#END",
         "before its end line \"#END\""},
        {"marked, mark followed by text", marked + "#SYSTEM\tT\n", "#END", "before its end line \"#END\""},
        {"marked, blank lines past a read step", marked + QByteArray(5000, '\n'), "#END", ""},
        {"without stamp, last line unended", "A\t1\nB\t2.5", "", ""},
        {"without stamp, mark missing", "#SYSTEM\tS\n", "#END", ""},
        // The first line is the one a reader meets: after a byte order mark and blank lines.
        {"stamped after a byte order mark, value cut", "\xEF\xBB\xBF" + stamped.left(stamped.size() - 6), "",
         "ends inside its last line"},
        {"marked after a byte order mark, mark missing", "\xEF\xBB\xBF" + marked.left(marked.indexOf("#END")), "#END",
         "before its end line \"#END\""},
        {"stamped after blank lines, value cut", "\r\n \t\r\n\n" + stamped.left(stamped.size() - 6), "",
         "ends inside its last line"},
        {"marked after a byte order mark and blank lines, mark missing",
         "\xEF\xBB\xBF\r\n\r\n" + marked.left(marked.indexOf("#END")), "#END", "before its end line \"#END\""},
        {"stamped after blank lines past a read step", QByteArray(5000, '\n') + stamped.chopped(1), "",
         "ends inside its last line"},
        {"stamp split by a read step", QByteArray(4095, '\n') + stamped.chopped(1), "", "ends inside its last line"},
        {"byte order mark, whole", "\xEF\xBB\xBF" + stamped, "", ""},
        {"stamp below a line of text", "# note\n#@2026 [Kind]\nA", "", ""},
        {"stamp indented", "  #@2026 [Kind]\nA", "", ""},
        {"byte order mark alone", "\xEF\xBB\xBF", "#END", ""},
        {"blank lines alone", "\n \r\n", "#END", ""},
        {"empty", "", "#END", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString why = WholeCheck(c.bytes, QString::fromLatin1(c.mark));
        // An empty "says" stands for a text that must be accepted; the checks below apply to
        // refusals only.
        if (!*c.says) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            continue;
        }
        // The message has to open with the name given to CZoTextFile in WholeCheck, so the two
        // literals must change together.
        EXPECT_TRUE(why.startsWith(QStringLiteral("/data/f.txt: "))) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.says))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("if you edited it by hand"))) << why.toStdString();
    }
}

} // namespace
