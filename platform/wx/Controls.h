#pragma once

#include <string>

class wxComboBox;
class wxGauge;

namespace platform::gui {

// A progress bar with a range, a position and a step, as the upload run
// drives it. The position stays inside the range.
class CProgressCtrl {
public:
    void attach(wxGauge* gauge) { m_gauge = gauge; }
    bool attached() const { return m_gauge != nullptr; }

    void setRange32(int low, int high);
    void setPos(int position);
    int getPos() const { return m_position; }
    void setStep(int step) { m_step = step; }
    void stepIt() { setPos(m_position + m_step); }
    int low() const { return m_low; }
    int high() const { return m_high; }

private:
    void show();
    wxGauge* m_gauge = nullptr;
    int m_low = 0;
    int m_high = 100;
    int m_position = 0;
    int m_step = 10;
};

// A combo box whose entries carry a number each (item data). The list may
// sort by text, so an index says where an entry is now, not when it came.
class CComboBox {
public:
    void attach(wxComboBox* combo) { m_combo = combo; }
    bool attached() const { return m_combo != nullptr; }

    int getCount() const;
    int addString(const std::string& text);  // the new entry's index
    void setItemData(int index, long data);
    long getItemData(int index) const;
    void setCurSel(int index);
    int getCurSel() const;  // -1 without a selection
    std::string getLBText(int index) const;

private:
    wxComboBox* m_combo = nullptr;
};

}  // namespace platform::gui
