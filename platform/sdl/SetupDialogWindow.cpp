#include "platform/sdl/SetupDialogWindow.h"

#include <algorithm>

#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cassert>
#include <cstdio>
#include <string>
#include <vector>

#include "backends/imgui_impl_opengl2.h"
#include "backends/imgui_impl_sdl.h"
#include "imgui.h"
#include "display/GlyphFont.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/sdl/WindowIcon.h"
#include "demo/SetupDialog.h"

namespace
{

// Dialog units to pixels for the dialog's 8-point system font.
constexpr float kUnitX = static_cast<float>(SetupDialogWindow::kWidth) / 297.0f;
constexpr float kUnitY = static_cast<float>(SetupDialogWindow::kHeight) / 182.0f;
// The dialog's text: a proportional sans-serif like the system's dialog font.
constexpr int kFontPixels = 13;
// The Raytracer frame's height in dialog units: 4 more than the classic dialog's 43, for the
// remastered look's row.
constexpr float kRaytracerHeight = 47.0f;

ImVec2 at(float x, float y)
{
    return ImVec2(x * kUnitX, y * kUnitY);
}

// A labelled frame around a group of controls, like a Win32 group box.
void groupBox(const char* label, float x, float y, float w, float h)
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 topLeft(origin.x + x * kUnitX, origin.y + y * kUnitY + 6.0f);
    const ImVec2 bottomRight(origin.x + (x + w) * kUnitX, origin.y + (y + h) * kUnitY);
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Border);
    draw->AddRect(topLeft, bottomRight, colour, 2.0f);
    const ImVec2 textSize = ImGui::CalcTextSize(label);
    const ImVec2 textPos(topLeft.x + 8.0f, topLeft.y - textSize.y * 0.5f);
    draw->AddRectFilled(ImVec2(textPos.x - 3.0f, textPos.y),
                        ImVec2(textPos.x + textSize.x + 3.0f, textPos.y + textSize.y),
                        ImGui::GetColorU32(ImGuiCol_WindowBg));
    draw->AddText(textPos, ImGui::GetColorU32(ImGuiCol_Text), label);
}

void label(const char* text, float x, float y)
{
    ImGui::SetCursorPos(at(x, y - 2.0f));
    ImGui::TextUnformatted(text);
}

// The lists' left edge: 88 units in, or further when a label in the font at hand is wider, so
// that every label keeps a gap before its list; the lists' right edge stays at 219 units.
float listColumn()
{
    float widest = 0.0f;
    for (const char* text : {"Resolution", "Bit depth", "Audio Mixing rate", "Audio Device", "Raytracer max. detail"})
        widest = std::max(widest, ImGui::CalcTextSize(text).x);
    return std::max(88.0f, 15.0f + (widest + 10.0f) / kUnitX);
}

void comboBox(const char* id, float y, int* selection, const char* const* entries, int count)
{
    const float x = listColumn();
    ImGui::SetCursorPos(at(x, y - 1.0f));
    ImGui::SetNextItemWidth((219.0f - x) * kUnitX);
    const char* preview = (*selection >= 0 && *selection < count) ? entries[*selection] : "";
    if (ImGui::BeginCombo(id, preview))
    {
        for (int i = 0; i < count; ++i)
        {
            const bool selected = (i == *selection);
            if (ImGui::Selectable(entries[i], selected))
                *selection = i;
            if (selected)
                ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
}

// A list of the dialog's choices, shown by their labels.
template <int N>
void comboBox(const char* id, float y, int* selection, const SetupChoice (&list)[N])
{
    const char* labels[N];
    for (int i = 0; i < N; ++i)
        labels[i] = list[i].label;
    comboBox(id, y, selection, labels, N);
}

} // namespace

int SetupDialogWindow::run(SetupDialog& dialog, const FrameHook& hook)
{
    std::string videoError;
    if (!SdlVideo::start(videoError))
    {
        std::fprintf(stderr, "quorvinal: cannot open the setup dialog: %s\n", videoError.c_str());
        return -1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Quorvinal", SDL_WINDOWPOS_CENTERED_DISPLAY(SdlVideo::screen()),
                                          SDL_WINDOWPOS_CENTERED_DISPLAY(SdlVideo::screen()), kWidth, kHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window)
    {
        std::fprintf(stderr, "quorvinal: cannot open the setup dialog window: %s\n", SDL_GetError());
        SdlVideo::stop();
        return -1;
    }
    WindowIcon::setOn(window);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        std::fprintf(stderr, "quorvinal: cannot create an OpenGL context for the setup dialog: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SdlVideo::stop();
        return -1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no ImGui window layout file: the remembered choices are the shell's
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsClassic();
    // "Arial" resolves to its metric twin (Liberation Sans); without it ImGui's own font is used.
    if (const GlyphFont* font = GlyphFont::byId(GlyphFont::acquire("Arial", kFontPixels, false, false)))
        io.Fonts->AddFontFromFileTTF(font->path(), static_cast<float>(kFontPixels) + 1.0f);
    ImGui::GetStyle().WindowRounding = 0.0f;
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL2_Init();

    std::vector<const char*> devices;
    for (const std::string& name : dialog.deviceNames())
        devices.push_back(name.c_str());

    SetupChoices& choices = dialog.choices();
    // The screen's sizes: the desktop's first, then the classic five, then its other modes.
    SetupDialog::Size desktop{0, 0};
    std::vector<SetupDialog::Size> modes;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(SdlVideo::screen(), &mode) == 0)
        desktop = {mode.w, mode.h};
    for (int i = 0, n = SDL_GetNumDisplayModes(SdlVideo::screen()); i < n; ++i)
        if (SDL_GetDisplayMode(SdlVideo::screen(), i, &mode) == 0)
            modes.push_back({mode.w, mode.h});
    const std::vector<SetupDialog::Size> sizes = SetupDialog::screenSizes(desktop, modes);
    std::vector<std::string> sizeNames;
    for (const SetupDialog::Size& size : sizes)
        sizeNames.push_back(std::to_string(size.width) + " x " + std::to_string(size.height) +
                            (size == desktop ? " (desktop)" : ""));
    std::vector<const char*> sizeEntries;
    for (const std::string& name : sizeNames)
        sizeEntries.push_back(name.c_str());
    SetupDialog::Size chosen{choices.width, choices.height};
    if (chosen.width <= 0)
        SetupDialog::resolutionFor(choices.resolution, chosen.width, chosen.height);
    int sizeIndex = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] == chosen)
            sizeIndex = static_cast<int>(i);
    int result = 0;
    for (int frame = 0; result == 0; ++frame)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            {
                result = SetupDialog::kCancel;
            }
            else if (event.type == SDL_KEYDOWN && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
            {
                if (event.key.keysym.sym == SDLK_ESCAPE)
                    result = SetupDialog::kCancel;
                if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                    result = SetupDialog::kStart;
            }
        }
        if (result != 0)
            break;

        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(kWidth), static_cast<float>(kHeight)));
        ImGui::Begin("Quorvinal setup", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);

        groupBox("Viewport", 7, 7, 283, 50);
        groupBox("Music", 7, 59, 283, 50);
        groupBox("Raytracer", 7, 111, 283, kRaytracerHeight);

        label("Resolution", 15, 20);
        comboBox("##resolution", 18, &sizeIndex, sizeEntries.data(), static_cast<int>(sizeEntries.size()));
        if (sizeIndex >= 0 && static_cast<size_t>(sizeIndex) < sizes.size())
        {
            choices.width = sizes[static_cast<size_t>(sizeIndex)].width;
            choices.height = sizes[static_cast<size_t>(sizeIndex)].height;
        }
        ImGui::SetCursorPos(at(230, 18));
        ImGui::Checkbox("Windowed", &choices.windowed);
        label("Bit depth", 15, 38);
        comboBox("##bitdepth", 37, &choices.bitDepth, SetupDialog::kBitDepths);
        label("Audio Mixing rate", 16, 72);
        comboBox("##mixingrate", 70, &choices.mixingRate, SetupDialog::kMixingRates);
        label("Audio Device", 16, 91);
        comboBox("##device", 89, &choices.audioDevice, devices.data(), static_cast<int>(devices.size()));
        label("Raytracer max. detail", 15, 124);
        comboBox("##detail", 121, &choices.detail, SetupDialog::kDetails);
        // Under the label column, where the whole text fits inside the frame: the two check boxes
        // share the room between the detail list and the frame's bottom line in equal gaps.
        const float listBottom = at(0, 120).y + ImGui::GetFrameHeight(); // the detail list's bottom
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 2.0f));
        const float row = ImGui::GetFrameHeight();
        const float gap = (at(0, 111 + kRaytracerHeight).y - listBottom - 2.0f * row) / 3.0f;
        assert(gap >= 2.0f && "the Raytracer frame holds its check boxes apart");
        ImGui::SetCursorPos(ImVec2(at(15, 0).x, listBottom + gap));
        ImGui::Checkbox("Lens flares (turn these OFF for software OpenGL driver)", &choices.lensFlares);
        ImGui::SetCursorPos(ImVec2(at(15, 0).x, listBottom + 2.0f * gap + row));
        ImGui::Checkbox("Remastered look", &choices.remastered);
        ImGui::PopStyleVar();
        // The "Initial blocksize" list is hidden: it keeps its first entry.

        ImGui::SetCursorPos(at(7, 161));
        if (ImGui::Button("Cancel", ImVec2(50 * kUnitX, 14 * kUnitY)))
            result = SetupDialog::kCancel;
        ImGui::SetCursorPos(at(240, 161));
        if (ImGui::Button("Start", ImVec2(50 * kUnitX, 14 * kUnitY)))
            result = SetupDialog::kStart;
        ImGui::End();

        ImGui::Render();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.75f, 0.75f, 0.75f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        if (hook)
            hook(frame);
        SDL_GL_SwapWindow(window);
        SDL_Delay(10); // a dialog needs no more than this; leave the processor alone
    }

    // Start acts while the dialog is still on screen: a sound failure is reported over it.
    // The boxes it raises belong to the dialog's window.
    SdlMessageBox::setOwner(window);
    if (result == SetupDialog::kStart)
        result = dialog.start();
    SdlMessageBox::setOwner(nullptr);

    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SdlVideo::stop();

    return result == SetupDialog::kStart ? result : dialog.cancel();
}
