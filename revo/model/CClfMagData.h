// CLF magnifications of an analytical SEA model: one factor per band (1.0 by default) for a pair
// of subsystems, by which its CLF calculations and the line-junction lengths are scaled. Kept
// with the analytical data, served to automation as a collection and exchanged with other models
// as an XML file (UTF-8).
#pragma once

#include "archive/CObject.h"
#include "element/CZoSubsystemTable.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class COctaveManager;
class CZoFunc;

/// One magnified pair.
class CClfMag : public CObject {
    DECLARE_SERIAL(CClfMag)
public:
    static constexpr uint16_t kSchema = 1;

    CClfMag() = default;
    /// With a band table: one point per band at its centre, all 1.0.
    CClfMag(const QString& name1, const QString& name2, const COctaveManager* bands);
    ~CClfMag() override;

    const QString& GetName1() const { return m_name1; }
    const QString& GetName2() const { return m_name2; }
    /// The factors (null when made without a band table).
    CZoFunc* GetFunction() const { return m_function.get(); }

    void Serialize(CArchive& ar) override;

private:
    QString m_name1;
    QString m_name2;
    std::unique_ptr<CZoFunc> m_function;
};

/// An automation member's argument error: the code and the text the client receives.
class CClfMagDispatchError : public std::runtime_error {
public:
    CClfMagDispatchError(int code, int argument, const QString& text)
        : std::runtime_error(text.toStdString()), m_code(code), m_argument(argument), m_text(text)
    {
    }
    int m_code;     ///< 3: a bad argument
    int m_argument; ///< 1-based position of the bad argument
    QString m_text;
};

class CClfMagData : public CObject {
    DECLARE_SERIAL(CClfMagData)
public:
    static constexpr uint16_t kSchema = 1;
    /// Owner schemas from which the entries are stored as objects (older ones: one real each).
    static constexpr int kOwnerSchemaObjects = 16;
    /// The prolog line of the XML file, as the program has always written it.
    static constexpr const char* kProlog = "<?xlm version='1.0' encoding='utf-8'?>";
    /// Automation error code of a bad argument.
    static constexpr int kBadArgumentCode = 3;

    CClfMagData();
    ~CClfMagData() override;

    /// The band table of the owning analytical data (not owned), set before use and loading.
    void SetBands(const COctaveManager* bands) { m_bands = bands; }
    const COctaveManager* GetBands() const { return m_bands; }

    int GetCount() const { return int(m_entries.size()); }
    /// Index of the pair (either order), -1 when absent.
    int FindPair(const QString& name1, const QString& name2) const;
    /// Index of the pair, appended (1.0 in every band) when absent.
    int AddPair(const QString& name1, const QString& name2);
    CZoFunc* GetFunction(const QString& name1, const QString& name2) const;
    CZoFunc* GetFunctionAt(int index) const;
    /// The pair's factor at the band; 1.0 without an entry.
    double GetFactor(const QString& name1, const QString& name2, int band) const;
    double GetValueAt(int index, int band) const;
    QString GetName1(int index) const;
    QString GetName2(int index) const;
    bool DeletePair(const QString& name1, const QString& name2);
    void RemoveAll();

    /// Called after every change of the list of pairs (a pair added or deleted, the list emptied,
    /// replaced or read), on the changing thread: a window listing the pairs lists them again.
    /// Only a weak reference is kept, so a watcher that goes needs no unsubscribing.
    using ChangeNotice = std::function<void()>;
    void WatchChanges(const std::shared_ptr<ChangeNotice>& notice);

    // --- exchange file ------------------------------------------------------------------------------
    /// Sets the names an import accepts and forgets the replacements chosen before.
    void BeginImport(const CZoSubsystemTable* validNames);
    /// Writes the XML file through a temporary file; false (file untouched) on failure.
    bool WriteXml(const QString& path) const;
    /// Reads the XML file into the entries; false (entries untouched) for a file that cannot be
    /// read, is not well-formed, has no "SpectralFunctions" or holds a factor that is not a
    /// finite number of 0 or more. GetLastError tells why (with the line).
    bool ReadXml(const QString& path);
    /// Reads the XML file into a fresh set and, only when the whole file was read, puts it in
    /// place of the entries; false (entries untouched, GetLastError tells why) on failure.
    bool ReplaceFromXml(const QString& path);
    const QString& GetLastError() const { return m_lastError; }

    /// Domain type <-> text of the XML file ("" / -1 for other values).
    static QString DomainToText(int domainType);
    static int TextToDomain(const QString& text);

    // --- automation members ("Count", "Add", "Delete", "Index", "Function", "Value", "Subsystem") -----
    // Names may carry wave marks, which are stripped. A bad index, band or selector raises
    // CClfMagDispatchError (code 3, string 11902) naming the argument.
    int Add(const QString& name1, const QString& name2);
    void Delete(const QString& name1, const QString& name2);
    int GetIndex(const QString& name1, const QString& name2) const;
    CZoFunc* GetFunctionMember(int index) const;
    double GetValue(int index, int band) const;
    void SetValue(int index, int band, double value);
    QString GetSubsystem(int index, int16_t which) const;

    /// Stores the entries; loading reads the layout of the owner's schema.
    void Serialize(CArchive& ar) override { Serialize(ar, kOwnerSchemaObjects); }
    void Serialize(CArchive& ar, int ownerSchema);

private:
    /// ReadXml without its guard against allocation failure.
    bool ReadXmlFile(const QString& path);
    /// A valid name unchanged, a replaced one by its replacement, else the user's choice; false
    /// when the user cancels.
    bool MapSubsystemName(QString& name);
    void CheckIndex(int index, int argument) const;
    void CheckBand(int band, int argument) const;
    void PairsChanged();

    std::vector<std::unique_ptr<CClfMag>> m_entries;
    const COctaveManager* m_bands = nullptr;
    const CZoSubsystemTable* m_validNames = nullptr;
    CZoSubsystemTable m_replaced;
    CZoSubsystemTable m_replacements;
    QString m_lastError;
    std::vector<std::weak_ptr<ChangeNotice>> m_watchers;
};
