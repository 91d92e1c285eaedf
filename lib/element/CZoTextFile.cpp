#include "element/CZoTextFile.h"

#include <QIODevice>

#include <charconv>
#include <cmath>
#include <cstring>

CZoTextFile::CZoTextFile(QIODevice* device, const QString& fileName) : m_device(device), m_fileName(fileName) {}

void CZoTextFile::SetError(const QString& text)
{
    if (m_error.isEmpty())
        m_error = text;
}

bool CZoTextFile::WriteString(const QString& text)
{
    if (!m_device || !m_device->isWritable()) {
        SetError(QStringLiteral("%1: the file is not open for writing").arg(m_fileName));
        return false;
    }
    QByteArray bytes = text.toUtf8();
    bytes.replace("\n", "\r\n");
    if (m_device->write(bytes) != bytes.size()) {
        SetError(QStringLiteral("%1: %2").arg(m_fileName, m_device->errorString()));
        return false;
    }
    return true;
}

bool CZoTextFile::ReadString(QString& line)
{
    line.clear();
    m_atEnd = false;
    if (!m_device || !m_device->isReadable() || m_device->atEnd()) {
        m_atEnd = m_device && m_device->isReadable();
        return false;
    }
    QByteArray bytes = m_device->readLine();
    if (bytes.isEmpty() && !m_device->atEnd()) {
        SetError(QStringLiteral("%1: %2").arg(m_fileName, m_device->errorString()));
        return false;
    }
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    ++m_line;
    line = QString::fromUtf8(bytes);
    return true;
}

QString CZoTextFile::FormatG(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString CZoTextFile::FormatE8(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 8);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

bool CZoTextFile::ParseDouble(QStringView text, double& v)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (*first == '+' && last - first > 1 && first[1] != '-') // from_chars refuses a leading plus
        ++first;
    double value = 0.0;
    const auto res = std::from_chars(first, last, value);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value))
        return false;
    v = value;
    return true;
}

bool CZoTextFile::ParseInt(QStringView text, int& v)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int value = 0;
    const auto res = std::from_chars(first, last, value);
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    v = value;
    return true;
}
