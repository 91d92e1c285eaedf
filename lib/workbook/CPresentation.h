// A slide presentation held in memory, as the report writes it: slides in order, each with a
// title, lines of text, and at most one table and one picture. CPptxWriter saves it as .pptx.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

/// A picture of a slide: PNG bytes and the size in pixels they show at (96 per inch).
struct CSlidePicture {
    QByteArray png;
    int width = 0;
    int height = 0;
};

struct CSlide {
    QString title;
    QStringList lines;               ///< text under the title, one paragraph each
    std::vector<QStringList> table;  ///< rows of cells; empty: no table
    std::optional<CSlidePicture> picture;
};

class CPresentation {
public:
    CSlide& AddSlide(const QString& title)
    {
        m_slides.push_back(CSlide{title, {}, {}, {}});
        return m_slides.back();
    }
    const std::vector<CSlide>& GetSlides() const { return m_slides; }

private:
    std::vector<CSlide> m_slides;
};
