#pragma once

#include "hostcallback/HostCallback.h"

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqfbo.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class IRoomHost;
class ITransformation;
class RenderQueue;
class SceneNode;

namespace TQ
{
class Shader;
}

// The virtual meeting room around the data: the room model with its walls, windows
// and TV, the conference table, the round table and the office chairs laid out for
// the current table mode, the room's brightness, the highlight of a chair the user
// points at, the TV picture (text lines or a picture) and the host's progress bar.
// While the host says the room is shared, its settings come from the shared state;
// otherwise from the configuration and the setters. The room sends nothing itself.
//
// Frame thread, except the progress-bar operations, which long operations call from
// their own threads.
class RoomManager
{
public:
    static constexpr const char* kRoomModelFile = "models/room/room_0_windows.bdae";
    // Chair instances prepared by Init; a larger chair count lays out only these.
    static constexpr int kMaxChairs = 13;
    static constexpr int kTVWidth = 640;
    static constexpr int kTVHeight = 420;
    // Brightness states.
    enum BrightnessState : int
    {
        Bright = 0,
        Dimming = 1,
        Dim = 2,
        Brightening = 3,
        Manual = 4,
    };
    // Table modes.
    enum TableMode : uint8_t
    {
        NoFurniture = 0,
        Conference = 1,
        RoundTable = 2,
        Interview = 3,
    };

    RoomManager();
    ~RoomManager();
    RoomManager(const RoomManager&) = delete;
    RoomManager& operator=(const RoomManager&) = delete;

    // Loads the models, finds the room's nodes and sets up the TV; needs the graphics
    // context. A room model without its required nodes is logged and the room stays
    // disabled (GetNode gives null); the furniture and the TV still work. The host is
    // not owned and must outlive the room.
    void Init(IRoomHost& host, const std::string& roomModelFile = kRoomModelFile);
    // Brightness, TV text and furniture layout for this frame.
    void Update(float dt);

    // The room model, or null when the room is not to be drawn.
    SceneNode* GetNode();
    // Draws the chairs (one instanced draw per chair mesh) and their highlight.
    void RenderNodes(RenderQueue* queue);
    SceneNode* GetTable() const { return m_table; }
    SceneNode* GetRoundTable() const { return m_roundTable; }
    SceneNode* GetChair() const { return m_chair; }

    uint8_t GetTableMode() const { return m_tableMode; }
    void SetTableSeating(uint8_t mode) { m_tableMode = mode; }
    int GetChairCount() const { return m_chairCount; }
    void SetChairCount(int count) { m_chairCount = count; }
    std::vector<glm::mat4> GetChairTransforms() const { return m_chairTransforms; }

    // On: the matrix joins the highlighted chairs; off: none is highlighted.
    void SetHighlightedChair(bool on, const glm::mat4& transform);
    void SetSelectedChairTransform(const glm::mat4& transform);
    // Places a project for the seated layout: one unit further along minus the
    // room's x axis and a quarter turn about z. Nothing until a chair was selected.
    void MoveTransformToFrontOfChair(ITransformation* transformation);

    glm::vec3 GetMinWalkingArea() const { return m_walkingAreaMin; }
    glm::vec3 GetMaxWalkingArea() const { return m_walkingAreaMax; }

    bool GetRoomVisibilityState() const { return m_roomVisible; }
    void SetRoomVisibleState(bool visible);
    bool GetKeepTVandFloor() const { return m_keepTVandFloor; }
    // Reduces the room to its floor and TV while it is otherwise not shown.
    void KeepFloorAndTV(bool keep);
    // Swaps the wall with windows for the solid wall.
    void HideWindows(bool hide);
    // Colours the room model; the TV keeps full white.
    void SetBrightness(float brightness);

    float GetBrightness() const { return m_brightness; }
    int GetBrightnessState() const { return m_brightnessState; }
    float GetBrightnessTimer() const { return m_brightnessTimer; }

    // The TV. Pictures of type R8, RGB8 or RGBA8 are shown; others are refused.
    void DisplayRaster(const Raster& picture, bool keep = false);
    void DisplaySlideRaster();
    void DisplayOffscreenCapture(const Raster& frame, float progress = -1.0f);
    void SetDisplayState(int state);
    int GetDisplayState() const { return m_displayState; }
    // The picture the TV keeps for showing again; invalid when none was kept.
    const Raster& GetKeptPicture() const { return m_lastPicture; }
    void UpdateDisplayContent();
    void ClearFrameBuffer();
    // Appends a line (cut at 1023 characters) to the TV text of the next update.
    void PushTextline(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    const std::string& GetTextLines() const { return m_textLines; }
    FBO& GetTVFrameBuffer() { return m_tvFrameBuffer; }

    // The host's progress bar; none of its operations does anything while the
    // corresponding callback is unset. Callable from any thread.
    void SetProgressBarCallback(IHostCallback* callback) { SetProgressCallback(m_openProgressBar, callback); }
    void SetUpdateProgressBarCallback(IHostCallback* callback) { SetProgressCallback(m_updateProgressBar, callback); }
    void SetCloseProgressBarCallback(IHostCallback* callback) { SetProgressCallback(m_closeProgressBar, callback); }
    void OpenProgressBar(const std::string& title);
    void UpdateProgressBar(float fraction);
    void CloseProgressBar();
    bool HasProgressBar() const { return m_progressBarOpen; }

private:
    void UpdateBrightness();
    void UpdateFurniture();
    void DrawInstancedNodes(SceneNode* node, RenderQueue* queue, const std::vector<glm::mat4>& instances,
                            bool highlight);
    bool FindRequiredNodes(const std::string& file);
    bool ShowOnTV(const Raster& picture);
    // The text lines into the TV's frame buffer, which is bound and left bound.
    void DrawTVText();
    void SetTVTexture();
    void SetTVFullyLit(bool fullyLit);
    // The skybox number without the keep flag: the shared one while shared.
    int CurrentSkybox() const;
    bool IsShared() const;

    TQ::Shader* m_highlightProgram = nullptr;
    SceneNode* m_room = nullptr;
    SceneNode* m_table = nullptr;
    SceneNode* m_roundTable = nullptr;
    SceneNode* m_chair = nullptr;
    IRoomHost* m_host = nullptr;
    std::vector<SceneNode*> m_tvNodes;
    std::vector<glm::mat4> m_chairTransforms;
    std::vector<glm::mat4> m_highlightedChairs;
    glm::mat4 m_selectedChairTransform{1.0f};
    glm::vec4 m_tvClearColour{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec3 m_walkingAreaMin{0.0f};
    glm::vec3 m_walkingAreaMax{0.0f};
    bool m_roomVisible = true;
    bool m_keepTVandFloor = false;
    bool m_manualBrightnessLastFrame = false;
    bool m_highlightOn = false;
    bool m_chairSelected = false;
    // False when the room model lacks a required node: the room is not drawn.
    bool m_roomUsable = false;
    uint8_t m_tableMode = NoFurniture;
    int m_chairCount = 0;
    int m_tvFontStyle = 0;
    int m_tvWidth = kTVWidth;
    int m_tvHeight = kTVHeight;
    Raster m_lastPicture;
    float m_brightnessTimer = 0.0f;
    float m_brightness = 1.0f;
    std::string m_textLines;
    FBO m_tvFrameBuffer;
    bool m_tvReady = false;
    int m_brightnessState = Bright;
    int m_displayState = 0;
    // The host sets these on its thread while tasks report progress on theirs.
    void SetProgressCallback(HostCallbackRef& slot, IHostCallback* callback);
    HostCallbackRef ProgressCallback(const HostCallbackRef& slot) const;
    mutable std::mutex m_progressCallbackMutex;
    HostCallbackRef m_openProgressBar;
    HostCallbackRef m_updateProgressBar;
    HostCallbackRef m_closeProgressBar;
    std::atomic<bool> m_progressBarOpen{false};
};
