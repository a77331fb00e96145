#include "toolchain/components/mvdtool/MultivariateDataToolMenuHandler.h"

#include "foundation/multivariatedata/DataColumn.h"
#include "foundation/multivariatedata/Visualization.h"
#include "toolchain/Tool.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/ToolMenuArgument.h"
#include "toolchain/components/mvdtool/CoreMultivariateToolHost.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUIScrollWindow.h"

#include <string>

namespace
{
constexpr int kSourceCount = 4;
constexpr int kAxisCount = 4;
constexpr const char* kVariablePrefix = "var_";
const char* const kLoadedTexts[kSourceCount] = {"None", "Annotation", "Mask Statistics", "Masks Annotations"};
const char* const kSteppedTexts[kSourceCount] = {"None", "Annotation", "Mask Statistics", "Mask Annotation"};
} // namespace

MultivariateDataToolMenuHandler::MultivariateDataToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
    m_itemTemplate.reset(GUILoader::GetInstance().LoadDOC(kItemFile));
}

MultivariateDataToolMenuHandler::~MultivariateDataToolMenuHandler() = default;

void MultivariateDataToolMenuHandler::SetHost(std::shared_ptr<IMultivariateToolHost> host)
{
    m_host = std::move(host);
}

IMultivariateToolHost& MultivariateDataToolMenuHandler::GetHost()
{
    if (!m_host)
        m_host = std::make_shared<CoreMultivariateToolHost>(GetTool()->GetCore());
    return *m_host;
}

std::string MultivariateDataToolMenuHandler::LoadedSourceText(int source)
{
    return source >= 0 && source < kSourceCount ? kLoadedTexts[source] : "";
}

std::string MultivariateDataToolMenuHandler::SteppedSourceText(int source)
{
    return source >= 0 && source < kSourceCount ? kSteppedTexts[source] : "";
}

int MultivariateDataToolMenuHandler::AxisChoice(const Snapshot& snapshot, const std::string& name)
{
    for (int k = 0; k < kAxisCount; ++k)
    {
        const int column = snapshot.axes[k];
        if (column >= 0 && column < int(snapshot.columns.size()) && snapshot.columns[size_t(column)] == name)
            return k + 1;
    }
    return 0;
}

MultivariateDataToolMenuHandler::Snapshot MultivariateDataToolMenuHandler::TakeSnapshot(const MVD::Visualization& plot)
{
    Snapshot snapshot;
    snapshot.axes = plot.GetAxisIndices();
    for (const MVD::DataColumnPtr& column : plot.GetTable().GetColumns())
        snapshot.columns.push_back(column ? column->GetName() : std::string());
    return snapshot;
}

GUIElement* MultivariateDataToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

GUIElement* MultivariateDataToolMenuHandler::Rows() const
{
    return Find("variables_scrollwindow");
}

void MultivariateDataToolMenuHandler::ClearRows()
{
    if (GUIElement* rows = Rows())
    {
        rows->ForEachChild([](GUIElement* child) { child->UnregisterEvents(); });
        rows->DeleteChildren();
    }
}

GUIElement* MultivariateDataToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
    {
        LogMessage(LogError, "The multivariate data tool's page %s cannot be read.", kMenuFile);
        return nullptr;
    }
    IMultivariateToolHost& host = GetHost();
    SetLabelText(Find("label_source"), host.HasCurrentProject() ? LoadedSourceText(host.GetCurrentSource()) : "");
    if (host.HasCurrentProject())
        RebuildVariables();
    return m_menuRoot;
}

void MultivariateDataToolMenuHandler::RebuildVariables()
{
    GUIElement* rows = Rows();
    if (!rows)
        return;
    ClearRows();
    IMultivariateToolHost& host = GetHost();
    const std::shared_ptr<MVD::Visualization> plot = host.HasMainProject() ? host.GetPlot(host.GetCurrentSource())
                                                                           : nullptr;
    if (!plot || plot->GetTable().GetColumns().empty() || !m_itemTemplate)
        return;

    const Snapshot snapshot = TakeSnapshot(*plot);
    const int count = int(snapshot.columns.size());
    TQ::EventManager* events = host.GetEventManager();
    const uint64_t channel = GetTool()->GetHandFlag() ? kHand1Channel : kHand0Channel;
    for (int i = 0; i < count; ++i)
    {
        const std::string& name = snapshot.columns[size_t(i)];
        GUIElement* row = m_itemTemplate->CloneTree();
        if (GUIElement* root = row->FindChild("item_root"))
        {
            root->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, kRowSpacing * float(i));
            root->SetName(name);
        }
        row->SetName(name);
        SetLabelText(row->FindChild("var_name"), name);
        SetLabelText(row->FindChild("var_number"), std::to_string(i + 1) + "/" + std::to_string(count));
        if (auto* radio = dynamic_cast<GUIRadioButton*>(row->FindChild("radio_button")))
        {
            radio->SetAction(kVariablePrefix + name);
            radio->SetItems(1, 5, AxisChoice(snapshot, name), {"", "", "", "", ""}, glm::vec4(-1.0f));
        }
        if (events)
            row->RegisterEvents(events, channel);
        rows->AddChild(row);
    }
    if (auto* scroll = dynamic_cast<GUIScrollWindow*>(rows))
    {
        scroll->SetScrollingLength(kRowSpacing * float(count));
        scroll->SetSnapInterval(kRowSpacing);
    }
}

void MultivariateDataToolMenuHandler::RefreshVariableRow(const Snapshot& snapshot, GUIElement& row)
{
    if (auto* radio = dynamic_cast<GUIRadioButton*>(row.FindChild("radio_button")))
        radio->SetSelectedIndex(AxisChoice(snapshot, row.GetName()));
}

void MultivariateDataToolMenuHandler::Update(float /*seconds*/)
{
    IMultivariateToolHost& host = GetHost();
    if (!host.HasMainProject())
    {
        ClearRows();
        SetLabelText(Find("label_source"), "");
        return;
    }
    const int source = host.GetCurrentSource();
    const std::shared_ptr<MVD::Visualization> plot = host.GetPlot(source);
    if (!plot)
        return;
    const auto [first, second] = plot->GetMenuRefreshFlags();
    if (!(GetTool()->GetHandFlag() ? first : second))
        return;
    if (!m_rebuildRequested && m_lastSource == source)
    {
        const Snapshot snapshot = TakeSnapshot(*plot);
        if (GUIElement* rows = Rows())
            rows->ForEachChild([&](GUIElement* row) { RefreshVariableRow(snapshot, *row); });
    }
    else
    {
        RebuildVariables();
        m_rebuildRequested = false;
        m_lastSource = source;
    }
    plot->SetMenuRefreshFlags(false, false);
}

void MultivariateDataToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    IMultivariateToolHost& host = GetHost();
    if (!host.HasMainProject())
        return;
    const std::string& action = event.action;
    if (action.rfind(kVariablePrefix, 0) == 0)
    {
        const std::shared_ptr<MVD::Visualization> plot = host.GetPlot(host.GetCurrentSource());
        if (plot)
            AssignAxis(*plot, action.substr(std::string(kVariablePrefix).size()), event.argument);
    }
    else if (action == "next_source" || action == "previous_source")
        StepSource(action == "next_source");
}

void MultivariateDataToolMenuHandler::AssignAxis(MVD::Visualization& plot, const std::string& name,
                                                 const std::string& argument)
{
    const bool hand = GetTool()->GetHandFlag();
    plot.SetMenuRefreshFlags(!hand, hand);
    int choice = 0;
    if (!ParseDecimalInt(argument, choice) || choice < 0 || choice > kAxisCount)
    {
        LogMessage(LogWarning, "The multivariate data tool ignores the axis choice \"%s\" of \"%s\".",
                   argument.c_str(), name.c_str());
        return;
    }
    GUIElement* rows = Rows();
    GUIElement* row = rows ? rows->FindChild(name.c_str()) : nullptr;
    auto* radio = row ? dynamic_cast<GUIRadioButton*>(row->FindChild("radio_button")) : nullptr;
    // The row still reports the variable's previous choice.
    const int previous = radio ? radio->GetSelectedIndex() : 0;
    if (choice == 0)
    {
        if (previous >= 1)
            plot.SetAxisIndex(-1, previous - 1);
        return;
    }

    const Snapshot snapshot = TakeSnapshot(plot);
    int column = -1;
    for (size_t i = 0; i < snapshot.columns.size() && column < 0; ++i)
        if (snapshot.columns[i] == name)
            column = int(i);
    if (column < 0)
        return;
    const int taken = snapshot.axes[choice - 1];
    if (taken >= 0 && taken < int(snapshot.columns.size()))
    {
        // The variable on that axis takes the chosen one's place.
        GUIElement* other = rows ? rows->FindChild(snapshot.columns[size_t(taken)].c_str()) : nullptr;
        if (auto* otherRadio = other ? dynamic_cast<GUIRadioButton*>(other->FindChild("radio_button")) : nullptr)
            otherRadio->SetSelectedIndex(previous);
        if (previous >= 1)
            plot.SetAxisIndex(taken, previous - 1);
    }
    plot.SetAxisIndex(column, choice - 1);
    ShareAndRebuild(plot);
}

void MultivariateDataToolMenuHandler::StepSource(bool forward)
{
    IMultivariateToolHost& host = GetHost();
    const int source = host.GetCurrentSource();
    if (const std::shared_ptr<MVD::Visualization> plot = host.GetPlot(source))
    {
        host.RemoveFromScene(plot->GetInteractiveObject());
        plot->RemoveFromScene();
    }
    const int next = forward ? (source + 1) % kSourceCount : (source + kSourceCount - 1) % kSourceCount;
    host.ShareSource(uint8_t(next));
    SetLabelText(Find("label_source"), SteppedSourceText(next));
    if (next == 2 || next == 3)
        host.CountMaskVolumes();
    m_rebuildRequested = true;
    if (const std::shared_ptr<MVD::Visualization> plot = host.GetPlot(next))
        ShareAndRebuild(*plot);
}

void MultivariateDataToolMenuHandler::ShareAndRebuild(MVD::Visualization& plot)
{
    IMultivariateToolHost& host = GetHost();
    const InteractiveObjectPtr& object = plot.GetInteractiveObject();
    if (object)
        host.ShareTransform(object->GetTransform());
    host.ShareAxisIndex(plot.GetAxisIndices());
    host.AddToScene(object);
    plot.Build();
    plot.SetMenuRefreshFlags(true, true);
}
