// Helpers both programs share for subsystem names, number texts and small file chores.
//
// Subsystem names carry a wave mark at their end: a plate's three wave subsystems end in
// "-E" (extensional), "-S" (shear) and "-F" (flexural), a cavity's subsystem in "-".
// Left and right subsystems of a symmetric model end in the side mark "-L" or "-R"; a wave
// mark, when present, follows the side mark ("Door-L-F" mirrors "Door-R-F").
#pragma once

#include <QString>

#include <functional>

class CObject;

class CGfxUtil {
public:
    /// Wave types of the marks (what GetWaveType gives with flag 1, what AddWaveSign takes).
    static constexpr int kWaveExtensional = 0; ///< "-E"
    static constexpr int kWaveShear = 1;       ///< "-S"
    static constexpr int kWaveFlexural = 2;    ///< "-F"
    static constexpr int kWaveCavity = 3;      ///< "-"
    static constexpr int kNoWave = -1;

    /// The mark of a wave type; empty for an unknown type.
    static QString GetWaveSign(int waveType);

    /// The wave type the name's mark gives, -1 when the name has none. With flag 1:
    /// 0 "-E", 1 "-S", 2 "-F", 3 "-". With flag 0 bending-wave and cavity subsystems both
    /// give 2 (the in-plane marks keep 0 and 1).
    static int GetWaveType(const QString& name, int flag = 1);
    /// Strips the wave mark from the name in place and returns the mark (empty when none).
    static QString RemoveWaveSign(QString& name);
    /// Appends the mark of `waveType` (0..3) to the name in place; an unknown type leaves
    /// the name unchanged and gives false.
    static bool AddWaveSign(QString& name, int waveType);
    /// The key of an unordered pair of subsystems, wave marks aside: a pair named with or
    /// without marks, in either order, meets at the same key.
    static QString UnorderedPairKey(const QString& a, const QString& b);

    /// Side codes of GetLeftRight.
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;
    static constexpr int kNoSide = -1;
    /// 0 when the name ends in "-L", 1 when it ends in "-R", -1 otherwise. Only the last two
    /// characters count (callers drop exactly those to get the base name).
    static int GetLeftRight(const QString& name);
    /// Rewrites the name in place into its symmetric partner's ("-L" <-> "-R", before a
    /// wave mark if there is one) and returns true; a name without a side mark stays
    /// unchanged and gives false.
    static bool GetSymmetricSubsystem(QString& name);

    /// Scientific text with `decimals` digits after the point, for example "1.23e-04".
    /// Locale-free; decimals are clamped to 0..17.
    static QString SciFormat(double value, int decimals);
    /// Fixed-point text with `decimals` digits after the point ("12.35"); magnitudes of
    /// 1e15 and more fall back to SciFormat. Locale-free; decimals are clamped to 0..17.
    static QString GenFormat(double value, int decimals);
    /// A band frequency as shown in tables and labels: at most three decimals, without
    /// trailing zeros or a trailing point ("125", "31.5", "1250", "12.5").
    static QString GetManipulatedFrequencyString(double freq);

    /// True when a regular file exists at the path.
    static bool FileExist(const QString& path);
    /// The text without the characters file names may not hold (\ / : * ? " < > | and
    /// control characters), so that it can serve as a file name on every platform.
    static QString RemoveInvalidCharacters(const QString& name);

    /// A new deep copy of a serialisable object (same class), or null when `object` is null
    /// or cannot be copied. The caller owns the copy.
    static CObject* DuplicateObject(const CObject* object);
    template <class T>
    static T* DuplicateObjectAs(const T* object)
    {
        return static_cast<T*>(DuplicateObject(object));
    }

    /// Message-box flags and answers of the warning box.
    static constexpr unsigned kOk = 0x0;
    static constexpr unsigned kOkCancel = 0x1;
    static constexpr unsigned kYesNo = 0x4;
    static constexpr unsigned kIconError = 0x10;
    static constexpr unsigned kIconQuestion = 0x20;
    static constexpr unsigned kIconWarning = 0x30;
    static constexpr unsigned kIconInformation = 0x40;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdYes = 6;
    static constexpr int kIdNo = 7;

    /// Shows a warning and returns the answer. The programs install a box through
    /// SetWarningBoxHandler; without one the text goes to the log and the answer is the
    /// cautious one (kIdOk for a plain warning, kIdCancel or kIdNo for a question), so that
    /// headless logic never takes a step nobody agreed to.
    static int WarningBox(const QString& text, unsigned flags = kIconWarning);
    /// The same with the text of a string id (through the string resolver).
    static int WarningBox(int stringId, unsigned flags = kIconWarning);

    using WarningBoxHandler = std::function<int(const QString& text, unsigned flags)>;
    using StringResolver = std::function<QString(int stringId)>;
    /// Installs the box (or test double) WarningBox calls; an empty handler removes it.
    static void SetWarningBoxHandler(WarningBoxHandler handler);
    /// Installs the lookup of string ids; without one a string id shows as "#<id>".
    static void SetStringResolver(StringResolver resolver);
};
