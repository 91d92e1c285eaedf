// Proxy of one layer or damping layer of a trim. Its type text holds lines separated by
// newline characters; the first line is the layer's type, which callers compare with the
// names of the layer types.
#pragma once

#include "framework/CZoCOMObject.h"

#include <QString>

class CZoCOM_TrimLayer : public CZoCOMObject {
public:
    /// The layer's type text as the model program gives it.
    QString GetTypeString() const;
    /// The first five lines of the type text, one per output (empty lines keep their places,
    /// each line cut to 255 characters), and the rest of the text in the sixth. Every output is
    /// emptied first; missing lines leave theirs empty. Null outputs are skipped.
    void GetTypeFields(QString* field1, QString* field2, QString* field3, QString* field4,
                       QString* field5, QString* field6) const;
    /// The non-empty lines of the type text in order, one per output, as far as they reach.
    /// Every output is emptied first. Null outputs are skipped.
    void GetTypeTokens(QString* token1, QString* token2, QString* token3, QString* token4,
                       QString* token5) const;
    double GetThickness() const;

    /// GetTypeFields and GetTypeTokens of a type text already read (all ten outputs given).
    static void SplitTypeFields(const QString& text, QString fields[6]);
    static void SplitTypeTokens(const QString& text, QString tokens[5]);
};
