// One object of the scripted stand-in for a sibling application. Its member table is made at
// start from the test's script, so the fake answers exactly the members a test lists and
// nothing else (a member it lacks gives the client an empty result, as a real sibling would).
// Every call is written to the call log so the test can check what its client sent.
//
// Script (JSON, "<dir>/<Class>.json", dir from the environment variable SEA_FAKE_DIR):
//   { "stayAfterQuit": false, "failAtCall": 0,
//     "objects": { "app": { "<Member>": <spec>, ... }, "<name>": { ... } } }
// <spec>  := <value> | { "result": <value>, "byArgs": { "<args>": <value>, ... },
//                        "set": { "<object>.<Member>": <value>, ... },
//                        "error": [<code>, "<text>"], "quit": true,
//                        "copyFile": <copy> | [<copy>, ...],
//                        "out": { "<position>": <value>, ... }, "hold": "<path>" }
// <copy>  := {"from": "<path>", "toArg": <n>, "ext": ".dat", "whenArg": <m>, "is": "<object>"}
//            ("ext" and "whenArg"/"is" optional)
// <value> := null (empty) | true/false | whole number (I4) | real (R8) | "text" |
//            "@<name>" (that object) | "$pid" (the fake's pid) | [<value>, ...] (an array) |
//            [[<number>, ...], ...] (a two-dimensional array, by rows) |
//            {"R8": x} | {"I4": n} | {"I2": n} (typed; an array in place of x or n gives a typed
//            array, also an empty one: {"R8": []})
// <args>  := the arguments as text joined by "," (e.g. "0", "2,0", "Front"); trailing empty
//            arguments are left off. "byArgs" is looked up first, "result" is the fallback; an
//            answer {"error": [<code>, "<text>"]} in "byArgs" raises that error for those arguments.
// "set" changes other members' answers after the call (for example "OpenProjectFile" makes
// "app.ProjectFile" answer the project). A put stores its value as the member's answer for
// those arguments. "failAtCall": k (k >= 1) makes the k-th call the fake receives (method, get or
// put, on any object) fail with the error 1 "injected failure", so that a test can break a client
// at every step of its conversation in turn. "quit" ends the fake once the reply went out, unless "stayAfterQuit" holds
// (a sibling that ignores the request, so its client has to end it). "copyFile" writes a copy of
// the file `from` where argument `toArg` says, as an application that exports a file does; "ext"
// writes it beside that path with another extension instead, and "whenArg"/"is" copies only when
// argument `whenArg` is the named object (one export member, several objects). "out" writes values
// into arguments the client passed by reference (position 0 = first); others stay as they came.
// "hold" stops the first call that reaches it, of every fake sharing the path ("<path>.claim"
// marks it taken), before it answers: "<path>.held" appears holding its pid, and it answers once
// "<path>" exists (ten minutes at most), so that a test stops, kills or cancels a client there.
//
// Call log "<dir>/<Class>.log": "#start <pid>" and "#exit <pid>" lines, and one line per call:
//   <object>.<Member>(<arg>,<arg>)            method or property get
//   <object>.<Member>(<arg>)=<value>          property put
// with arguments written as EMPTY, I2:n, I4:n, UI4:n, R8:x, BOOL:1/0, BSTR:text, OBJ:name,
// and arrays as I4[..], R8[..], BSTR[..], VAR[..].
#pragma once

#include "automation/CAutoClass.h"
#include "automation/CAutoObject.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

class CFakeSibling;

class CFakeObject : public CAutoObject {
public:
    CFakeObject(CFakeSibling* owner, const QString& name, const QJsonObject& members);
    const CAutoClass* GetAutoClass() const override { return &m_class; }
    const QString& Name() const { return m_name; }
    /// Replaces what `member` answers (for the arguments key, or always when the key is empty).
    void SetAnswer(const QString& member, const QString& argsKey, const QJsonValue& value);

private:
    struct Member {
        QJsonValue result;
        std::map<QString, QJsonValue> byArgs;
        QJsonObject set;
        QJsonValue error;
        bool quit = false;
        QJsonArray copyFile;
        QJsonObject out;
        QString hold;
    };
    QVariant Call(const QString& member, const QVariantList& args);
    void Put(const QString& member, const QVariantList& args, const QVariant& value);
    Member& Find(const QString& member);
    static void Hold(const QString& path);

    CFakeSibling* m_owner;
    QString m_name;
    CAutoClass m_class;
    std::map<QString, Member> m_members; // by lower-case name
};

/// The fake application: its objects, the log and the quit request.
class CFakeSibling {
public:
    /// Reads the script of `className`; false with a message when it is unreadable.
    bool Load(const QString& className, QString* error);
    CFakeObject* Application() const;
    CFakeObject* Object(const QString& name) const;
    bool StayAfterQuit() const { return m_stayAfterQuit; }

    QVariant ToValue(const QJsonValue& v) const;
    static QString Describe(const QVariant& v);
    void Log(const QString& line) const;
    /// Counts one call; true when it is the call the script makes fail.
    bool CountCall();
    void RequestQuit() const;
    std::function<void()> m_quit;

private:
    std::map<QString, std::unique_ptr<CFakeObject>> m_objects;
    QString m_logPath;
    bool m_stayAfterQuit = false;
    int m_failAtCall = 0;
    int m_calls = 0;
};
