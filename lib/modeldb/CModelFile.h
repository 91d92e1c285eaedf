// Reading and writing the model files. Both formats carry the same records (a keyword, a
// name and named fields); the text form writes one record per line, the XML form one element
// per record. A file is read into a fresh model and checked as a whole, so a caller gets either
// a complete, sound model or an error naming the file and line; see docs/model-files.md.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <utility>
#include <vector>

class CModelData;

class CModelFile {
public:
    /// The newest format number this program writes and reads.
    static constexpr int kFormat = 1;

    /// One value of a record: a text, or a list of texts (numbers are kept as written).
    struct Field {
        QString text;
        QStringList items;
        bool isList = false;
        bool quoted = false; ///< the text form wrote it as a quoted string
    };
    /// One record: the keyword, its leading name (or owner) and its fields, with its place.
    struct Record {
        QString keyword;
        QString name;
        bool hasName = false;
        std::vector<std::pair<QString, Field>> fields;
        int line = 0;
        QString element; ///< XML: the element's tag, for messages
    };

    /// A malformed file; the text names the place.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString& what) : std::runtime_error(what.toStdString()) {}
    };

    /// Reads a model file into `model` (which should be empty). XML when the content starts
    /// with "<" after white space, else text. False with `error` set; `model` may then hold
    /// a partial content, so callers read into a fresh model.
    static bool Read(const QString& path, CModelData& model, QString* error);
    /// Reads from memory; `path` only names the file in messages.
    static bool ReadBuffer(const QByteArray& data, const QString& path, CModelData& model, QString* error);
    /// Writes through a temporary file. False with `error` set.
    static bool Write(const QString& path, const CModelData& model, const QString& versionStamp, bool xml,
                      QString* error);
    /// The file content as it would be written.
    static QByteArray ToBytes(const CModelData& model, const QString& versionStamp, bool xml);

    // The two syntaxes (used by the functions above).
    static std::vector<Record> ParseNtf(const QByteArray& data, const QString& path);
    static QByteArray WriteNtf(const std::vector<Record>& records);
    static std::vector<Record> ParseXml(const QByteArray& data, const QString& path);
    static QByteArray WriteXml(const std::vector<Record>& records);

    /// The model as records: the header first, then sets in a fixed order, END last.
    static std::vector<Record> ToRecords(const CModelData& model, const QString& versionStamp);
    /// Builds the model from records, checking every value and reference.
    static void Build(const std::vector<Record>& records, const QString& path, bool xml, CModelData& model);

    /// Locale-free shortest text of a double that reads back equal.
    static QString Number(double v);
};
