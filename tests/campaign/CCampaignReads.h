// The reads the campaign's script makes (members that docs/automation.md declares reads: every
// property get and the methods of kind "method, reads"), on the objects a script reaches through
// reads, and the comparison of the document as two saves wrote it: a read that changes a saved
// byte is a fault. Pure logic: the user (CUiMonkey) makes the calls through its script.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <vector>

class CCampaignReads
{
public:
    /// An object the reads are made on: reached by a read of another object (the application's
    /// own, "app", at /Application, has no parent).
    struct Object
    {
        QString key;
        QString cls;    ///< its class, as the member tables of docs/automation.md name it
        QString parent; ///< the key of the object it is read from
        QString member; ///< the read of the parent that gives it
        bool get = true;
        QVariantList args;
    };
    /// One read. An argument "$name" stands for a value of the run's document: "$model" a
    /// model's position, "$plate", "$cavity", "$source" subsystems of the model program's sample,
    /// "$system" an acoustic SYSTEM of the design program's default model.
    struct Read
    {
        QString object; ///< the key of its object
        QString member;
        bool get = true;
        QVariantList args;
    };

    /// The objects of a program ("revo" or "harlo"), each after the one it is read from.
    static const std::vector<Object>& ObjectsOf(const QString& program);
    static const std::vector<Read>& ReadsOf(const QString& program);
    static const Object* ObjectOf(const QString& program, const QString& key);

    /// The kind of `member` of class `cls` in the member tables of docs/automation.md (`doc`, the
    /// page's text), looked up in the class's own table and then in the tables it continues in:
    /// "get", "get/put", "method", "method, reads", ... with what follows; empty where no table
    /// has it.
    static QString DeclaredKind(const QString& doc, const QString& cls, const QString& member);
    /// Whether the kind declares the call a read: a get of a property, a method marked "reads".
    static bool IsRead(const QString& kind, bool get);
    /// Whether a read of that kind makes what it answers in some state (and is then a write).
    static bool WritesWhen(const QString& kind);

    /// Where two saves of the document differ (the first byte), -1 where they hold the same bytes
    /// but for what every save stamps anew: a model project's history time of the model program.
    static qsizetype FirstChange(const QString& program, const QByteArray& before, const QByteArray& after);
};
