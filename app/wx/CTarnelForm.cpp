#include "app/wx/CTarnelForm.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include "app/CTarnelView.h"
#include "app/wx/CGifAnimationCtrl.h"
#include "app/wx/CMainFrame.h"
#include "platform/wx/CInstanceLock.h"
#include "platform/wx/CStaticText.h"
#include "platform/wx/CompactStyle.h"
#include "platform/wx/DialogUnits.h"
#include "platform/wx/FormBuilder.h"
#include "platform/wx/MessagePump.h"
#include "res/Resources.h"

namespace app::gui {

namespace {

constexpr int kMaxTypedName = 20;
const wxColour kDoneGreen(0, 255, 0);

// The lock file every running instance holds (see CInstanceLock).
class CHeldInstance final : public IInstanceLock {
public:
    explicit CHeldInstance(std::unique_ptr<platform::gui::CInstanceLock> lock)
        : m_lock(std::move(lock))
    {
    }

private:
    std::unique_ptr<platform::gui::CInstanceLock> m_lock;
};

std::unique_ptr<IInstanceLock> lockInstance(const std::string& name, InstanceLockResult& result)
{
    using platform::gui::CInstanceLock;
    CInstanceLock::Result held = CInstanceLock::Result::Failed;
    auto lock = CInstanceLock::create(name, held);
    result = held == CInstanceLock::Result::Acquired      ? InstanceLockResult::Acquired
             : held == CInstanceLock::Result::AlreadyHeld ? InstanceLockResult::AlreadyHeld
                                                          : InstanceLockResult::Failed;
    return lock ? std::make_unique<CHeldInstance>(std::move(lock)) : nullptr;
}

}  // namespace

CTarnelForm::CTarnelForm(CMainFrame& frame, CTarnelDoc& document,
                         std::unique_ptr<platform::CClock> clock, platform::BoxReporter boxes)
    : wxPanel(&frame, wxID_ANY), CUploadFormBase(frame.controller(), std::move(boxes))
{
    buildControls();
    CTarnelView::Services services;
    services.clock =
        clock ? std::move(clock)
              : std::make_unique<platform::gui::CGuiClock>([this] { return frameClosing(); });
    services.lockInstance = lockInstance;
    m_view = std::make_unique<CTarnelView>(*this, document, std::move(services));
}

// The view goes first (releasing programmer and lock); the animation windows
// stop their threads as they go, with the children.
CTarnelForm::~CTarnelForm() = default;

void CTarnelForm::buildControls()
{
    const res::DialogTemplate& form = res::uploadForm();
    SetFont(platform::gui::dialogFont(form.fontPointSize));
    const auto units = platform::gui::CDialogUnits::ofFont(*this, GetFont());
    const auto* progress = res::findControl(form, res::IDC_PROGRESS);
    platform::gui::applyCompactStyle(units.toPixelsY(progress->height) - 2);
    auto factory = [](wxWindow* parent, const res::DialogControl& c, const wxPoint& pos,
                      const wxSize& size) -> wxWindow* {
        if (c.id == res::IDC_CONNECT_ANIMATION || c.id == res::IDC_DISCONNECT_ANIMATION) {
            return new CGifAnimationCtrl(parent, c.id, pos, size);
        }
        return nullptr;
    };
    platform::gui::CForm controls = platform::gui::buildForm(this, form, factory);
    m_formSize = controls.size;
    SetClientSize(m_formSize);

    m_disconnectAnimation =
        static_cast<CGifAnimationCtrl*>(controls.find(res::IDC_DISCONNECT_ANIMATION));
    m_connectAnimation = static_cast<CGifAnimationCtrl*>(controls.find(res::IDC_CONNECT_ANIMATION));
    m_portCombo.attach(static_cast<wxComboBox*>(controls.find(res::IDC_PORT)));
    m_progress.attach(static_cast<wxGauge*>(controls.find(res::IDC_PROGRESS)));
    m_fileNameCtrl = static_cast<wxTextCtrl*>(controls.find(res::IDC_FILE_NAME));
    m_doneText = static_cast<platform::gui::CStaticText*>(controls.find(res::IDC_DONE_TEXT));
    // The closing message's own font: bold Arial (a metric twin stands in),
    // 16 pixels high.
    m_doneFont =
        wxFont(wxFontInfo(wxSize(0, 16)).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());

    limitFileNameTyping();
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { m_view->OnSelchangePort(); }, res::IDC_PORT);
}

// Typing may not make the name longer than 20 characters; a longer name
// that the program put there stays whole.
void CTarnelForm::limitFileNameTyping()
{
    m_fileNameCtrl->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        const wxString now = m_fileNameCtrl->GetValue();
        if (now.length() > kMaxTypedName && now.length() > m_typedName.length()) {
            const long at = m_fileNameCtrl->GetInsertionPoint();
            m_fileNameCtrl->ChangeValue(m_typedName);
            m_fileNameCtrl->SetInsertionPoint(
                std::max(0L, at - long(now.length() - m_typedName.length())));
            wxBell();
            return;
        }
        m_typedName = now;
    });
}

wxWindow* CTarnelForm::portControl() const
{
    return FindWindow(res::IDC_PORT);
}

wxWindow* CTarnelForm::progressControl() const
{
    return FindWindow(res::IDC_PROGRESS);
}

wxWindow* CTarnelForm::part(FormPart part) const
{
    switch (part) {
        case FormPart::DoneText:
            return m_doneText;
        case FormPart::ConnectAnimation:
            return m_connectAnimation;
        case FormPart::DisconnectAnimation:
            return m_disconnectAnimation;
    }
    return nullptr;
}

CGifAnimationCtrl* CTarnelForm::animation(FormAnimation animation) const
{
    return animation == FormAnimation::Connect ? m_connectAnimation : m_disconnectAnimation;
}

void CTarnelForm::show(FormPart which)
{
    part(which)->Show();
}

void CTarnelForm::hide(FormPart which)
{
    part(which)->Hide();
}

void CTarnelForm::setProgressRange(int low, int high)
{
    m_progress.setRange32(low, high);
}

void CTarnelForm::setProgressPosition(int position)
{
    m_progress.setPos(position);
}

int CTarnelForm::progressPosition() const
{
    return m_progress.getPos();
}

void CTarnelForm::setFileName(const std::string& name)
{
    m_typedName = wxString::FromUTF8(name);
    m_fileNameCtrl->ChangeValue(m_typedName);
}

void CTarnelForm::setFileTooltip(const std::string& text)
{
    if (text.empty()) {
        m_fileNameCtrl->UnsetToolTip();
    } else {
        m_fileNameCtrl->SetToolTip(wxString::FromUTF8(text));
    }
}

int CTarnelForm::portCount() const
{
    return m_portCombo.getCount();
}

int CTarnelForm::addPort(const std::string& name, int number)
{
    const int index = m_portCombo.addString(name);
    m_portCombo.setItemData(index, number);
    return index;
}

void CTarnelForm::selectPort(int index)
{
    m_portCombo.setCurSel(index);
}

int CTarnelForm::selectedPort() const
{
    return m_portCombo.getCurSel();
}

std::string CTarnelForm::portName(int index) const
{
    return m_portCombo.getLBText(index);
}

void CTarnelForm::setPortTooltip(const std::string& text)
{
    portControl()->SetToolTip(wxString::FromUTF8(text));
}

void CTarnelForm::setDoneBackground()
{
    m_doneText->setBackground(kDoneGreen);
}

void CTarnelForm::setDoneFont()
{
    m_doneText->SetFont(m_doneFont);
}

int CTarnelForm::loadAnimation(FormAnimation which, const std::string& fileName)
{
    return animation(which)->load(fileName.c_str());
}

void CTarnelForm::startAnimation(FormAnimation which)
{
    animation(which)->start();
}

void CTarnelForm::stopAnimation(FormAnimation which)
{
    animation(which)->stop();
}

}  // namespace app::gui
