// The 3D model library's basic types: 32-bit object ids (running number in the high word, type
// code in the low word), id lists, the library's exception with its cause codes, and the hook
// through which the library shows a message when it must (the host installs a message box).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

using DWORD = uint32_t;
using WORD = uint16_t;

/// An ordered list of object ids.
using CZoArray = std::vector<DWORD>;
/// An ordered list of objects (not owned).
template <class T>
using CZoPtrArray = std::vector<T*>;

namespace ZoId {
/// Type codes of the library's objects (the low word of an id).
inline constexpr WORD kRefVertexGroup = 17;
inline constexpr WORD kUnrefVertexGroup = 18;
inline constexpr WORD kDeletedVertexGroup = 19;
inline constexpr WORD kFacet = 33;
inline constexpr WORD kSurface = 50;
inline constexpr WORD kIgesRoot = 81;
inline constexpr WORD kNastranRoot = 82;
inline constexpr WORD kNastranShape = 84;
inline constexpr WORD kSurfaceSubGroup = 240;
inline constexpr WORD kVertex = 257;
inline constexpr WORD kFacetShape = 513;
inline constexpr WORD kSurfaceShape = 769;
/// Running numbers handed out run from 1 to this.
inline constexpr DWORD kMaxRunningNumber = 0xFFFE;

inline constexpr DWORD Make(DWORD number, WORD type) { return (number << 16) | type; }
inline constexpr WORD Type(DWORD id) { return WORD(id & 0xFFFF); }
inline constexpr DWORD Number(DWORD id) { return id >> 16; }
} // namespace ZoId

/// The library's exception: the object concerned, a cause code and a message.
class CZoException : public std::runtime_error {
public:
    enum Cause {
        tooManyObjects = 1,
        notFound = 2,
        stillReferenced = 3,
        geometryFailed = 4,
        userCancelled = 5,
        alreadyExists = 10,
    };

    CZoException(DWORD objectId, int cause, const QString& message);
    DWORD GetObjectID() const { return m_id; }
    int GetCause() const { return m_cause; }
    QString GetMessageA() const { return m_message; }

private:
    DWORD m_id;
    int m_cause;
    QString m_message;
};

/// The object exists already; its id is the exception's object id.
class CZo3DModelException : public CZoException {
public:
    using CZoException::CZoException;
};

/// A file could not be read or written: which file, the line concerned (0 when the fault is not
/// at a line) and what is wrong. The message says all three.
class CZoFileException : public CZoException {
public:
    CZoFileException(const QString& path, int line, const QString& what);
    const QString& GetPath() const { return m_path; }
    int GetLine() const { return m_line; }
    /// What is wrong, without the file and line.
    const QString& GetReason() const { return m_reason; }

private:
    QString m_path;
    int m_line;
    QString m_reason;
};

/// Shows a message to the user through the host's handler (nothing without one).
void ZoShowMessage(const QString& text);
/// Installs the host's message handler; returns the one it replaces.
std::function<void(const QString&)> ZoSetMessageHandler(std::function<void(const QString&)> handler);
