#include "platform/wx/Controls.h"

#include <algorithm>

#include <wx/combobox.h>
#include <wx/gauge.h>

namespace platform::gui {

void CProgressCtrl::setRange32(int low, int high)
{
    m_low = low;
    m_high = std::max(low, high);
    m_position = std::clamp(m_position, m_low, m_high);
    show();
}

void CProgressCtrl::setPos(int position)
{
    m_position = std::clamp(position, m_low, m_high);
    show();
}

void CProgressCtrl::show()
{
    if (!m_gauge) {
        return;
    }
    // The toolkit's gauge counts from 0; an empty range shows an empty bar.
    const int span = m_high - m_low;
    m_gauge->SetRange(span > 0 ? span : 1);
    m_gauge->SetValue(span > 0 ? m_position - m_low : 0);
}

int CComboBox::getCount() const
{
    return m_combo ? static_cast<int>(m_combo->GetCount()) : 0;
}

int CComboBox::addString(const std::string& text)
{
    return m_combo ? m_combo->Append(wxString::FromUTF8(text)) : -1;
}

void CComboBox::setItemData(int index, long data)
{
    if (m_combo && index >= 0 && index < getCount()) {
        m_combo->SetClientData(static_cast<unsigned>(index), reinterpret_cast<void*>(data));
    }
}

long CComboBox::getItemData(int index) const
{
    if (!m_combo || index < 0 || index >= getCount()) {
        return -1;
    }
    return reinterpret_cast<long>(m_combo->GetClientData(static_cast<unsigned>(index)));
}

void CComboBox::setCurSel(int index)
{
    if (m_combo) {
        m_combo->SetSelection(index);
    }
}

int CComboBox::getCurSel() const
{
    return m_combo ? m_combo->GetSelection() : -1;
}

std::string CComboBox::getLBText(int index) const
{
    if (!m_combo || index < 0 || index >= getCount()) {
        return {};
    }
    return m_combo->GetString(static_cast<unsigned>(index)).utf8_string();
}

}  // namespace platform::gui
