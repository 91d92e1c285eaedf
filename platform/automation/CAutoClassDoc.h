// Member tables written as Markdown: the documentation of a program's automation objects is
// generated from the same tables the server dispatches with, so the two cannot drift apart.
// A program's documentation tool picks the classes and the page; this writes the tables and
// keeps the generated parts of a page between marker lines.
#pragma once

#include "automation/AutomationTypes.h"

#include <QString>

#include <utility>
#include <vector>

class CAutoClass;

class CAutoClassDoc {
public:
    /// The name a reader sees for a type: "long", "text", "object", "double[]", "variant".
    static QString TypeName(VARTYPE vt);
    /// One section per class, in the order given: its name, the class its table continues, and
    /// a row per member of its own table (dispatch id, name, kind, arguments, result). With
    /// `markReading` a method that only reads says so in its kind ("method, reads"), and a read
    /// that writes in some states says when ("get, writes when the document has none").
    static QString MemberTables(const std::vector<const CAutoClass*>& classes, int headingLevel = 3,
                                bool markReading = false);

    /// The first and last line of a generated part named `name` in a page.
    static QString BeginMarker(const QString& name);
    static QString EndMarker(const QString& name);
    /// Replaces what stands between the two marker lines of `name` in `page` by `content`;
    /// false (page unchanged) when the markers are missing or out of order.
    static bool ReplacePart(QString& page, const QString& name, const QString& content);

    /// A table cell's text: line breaks and bars escaped.
    static QString Cell(QString text);
    /// The member tables of every registered class, sorted by name without case.
    static QString RegisteredMemberTables(int headingLevel, bool markReading = false);
    /// The main of a program's page tool (`<tool> --write|--check <page>`): puts each part's content
    /// between its markers; --check writes nothing and fails when the page differs. `program`
    /// names whose tables they are in the failure text. Returns the exit code.
    static int RunPageTool(const QStringList& args, const char* tool, const QString& program,
                           const std::vector<std::pair<QString, QString>>& parts);
};
