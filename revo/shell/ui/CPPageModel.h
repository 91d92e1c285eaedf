// The model page of the options: symmetric copy of hybrid data.
#pragma once

#include <QWidget>

class CHSEAOptions;
class QCheckBox;

class CPPageModel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResource = 5082;
    explicit CPPageModel(CHSEAOptions& options, QWidget* parent = nullptr);
    /// The options take the check.
    void Apply();
    QCheckBox* GetSymmetricCopy() const { return m_check; }

private:
    CHSEAOptions& m_options;
    QCheckBox* m_check;
};
