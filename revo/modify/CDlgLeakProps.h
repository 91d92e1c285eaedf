// The sizes of one leak without their window: name, kind (slit, round or rectangular hole), depth,
// two sizes and the flow resistance of a seal in it, as typed. A round hole is given by its
// diameter and has no second size. Reading refuses a value that is not a number or out of range
// with a message naming the field.
#pragma once

#include <QString>

#include <map>

class CZoLeak;

class CDlgLeakProps {
public:
    static constexpr int kResource = 5078;
    enum EField { kName = 4570, kDepth = 4566, kFirstSize = 4567, kSecondSize = 4568, kResistance = 4569 };
    enum EKind { kSlit = 0, kCircle = 1, kRectangle = 2 };

    struct Values {
        double depth = 0.0;
        double first = 0.0; ///< slit and rectangle: width; circle: diameter
        double second = 0.0; ///< slit and rectangle: length; circle: unused
        double resistance = 0.0;
    };

    /// A new leak of the shell: "Leak", a slit, all sizes 0.
    explicit CDlgLeakProps(const QString& shell = QString());
    /// The sizes of `leak`, which stands at `index` in the shell's leaks.
    CDlgLeakProps(const QString& shell, const CZoLeak* leak, int index);

    static QString FieldName(int field);

    const QString& GetShell() const { return m_shell; }
    /// The edited leak and its position in the set, null and -1 for a new leak.
    const CZoLeak* GetLeak() const { return m_leak; }
    int GetLeakIndex() const { return m_index; }
    bool IsNew() const { return m_leak == nullptr; }
    /// An existing leak keeps its kind.
    bool IsKindEnabled() const { return IsNew(); }
    /// A round hole has one size.
    bool IsSecondSizeEnabled() const { return m_kind != kCircle; }

    /// The typed values; false (with the message) when one is refused.
    bool Read(Values& values) const;

    QString m_name;
    int m_kind = kSlit;
    std::map<int, QString> m_text; ///< kDepth, kFirstSize, kSecondSize, kResistance

private:
    QString m_shell;
    const CZoLeak* m_leak = nullptr;
    int m_index = -1;
};
