#pragma once

#include <wx/font.h>
#include <wx/gdicmn.h>

class wxWindow;

namespace platform::gui {

// Dialog units of a font: a horizontal unit is a quarter of the font's
// average character width (measured over the 52 letters of the alphabet),
// a vertical unit an eighth of its character height.
class CDialogUnits {
public:
    CDialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}
    static CDialogUnits ofFont(const wxWindow& window, const wxFont& font);

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }
    int toPixelsX(int units) const { return (units * m_baseX + 2) / 4; }
    int toPixelsY(int units) const { return (units * m_baseY + 4) / 8; }
    wxPoint toPixels(int x, int y) const { return {toPixelsX(x), toPixelsY(y)}; }
    wxSize sizeToPixels(int w, int h) const { return {toPixelsX(w), toPixelsY(h)}; }

private:
    int m_baseX;
    int m_baseY;
};

// The font that stands in for a dialog template's "MS Sans Serif": a sans
// face of the same point size.
wxFont dialogFont(int pointSize);

}  // namespace platform::gui
