/*
 * Parses a version text into four numbers, leniently so that malformed text yields zeros instead
 * of an error, and compares two versions by major, then minor number.
 */
#include "shell/CProjectVersion.h"

#include <QStringList>

#include <climits>

namespace {

// The leading digits of a piece; 0 when it starts with anything else.
int LeadingNumber(const QString& piece)
{
    long long value = 0;
    for (QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        // Checked after each digit, so value is capped long before the long long itself could
        // overflow.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return int(value);
}

} // namespace

CProjectVersion CProjectVersion::Parse(const QString& text)
{
    CProjectVersion v;
    const QString trimmed = text.trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? trimmed : trimmed.left(space);
    const QStringList pieces = word.split(QLatin1Char('.'));
    int* fields[] = {&v.major, &v.minor, &v.third};
    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        *fields[i] = LeadingNumber(pieces[i]);
    if (space >= 0) {
        static const QString head = QStringLiteral("build(");
        const QString rest = trimmed.mid(space + 1).trimmed();
        // For "build(8000)" the digits are read from "8000)" and stop at the parenthesis, so a
        // missing one does no harm.
        if (rest.startsWith(head))
            v.build = LeadingNumber(rest.mid(head.size()));
    }
    return v;
}

QString CProjectVersion::ToDisplayText() const
{
    return QString::asprintf("%d.%d.%d (%d)", major, minor, third, build);
}

bool IsProjectVersionOlder(const CProjectVersion& project, const CProjectVersion& program)
{
    // Numbers are compared, not text, so 2.9 is older than 2.10, while 3.0 is not.
    return project.major < program.major || (project.major == program.major && project.minor < program.minor);
}
