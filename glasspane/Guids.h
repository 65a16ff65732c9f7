// The fixed identifiers of the control library, generated once. Hosts store the class and
// interface ids in their form data and the type library carries all of them, so none of these
// may ever change.
#pragma once

#include <string_view>

namespace glasspane {

inline constexpr std::string_view LIBID_GlassPaneLib = "{BC7A5111-79AB-4C94-98BD-A20DDB8AC795}";
inline constexpr std::string_view CLSID_GlassPane = "{886CB309-B5A1-4F07-A5CF-1DEE6EB5CC29}";
inline constexpr std::string_view IID__GlassPane = "{3FE9C3D5-0393-4BF5-8314-34489D4F8FC4}";
inline constexpr std::string_view DIID___GlassPane = "{1BC8789E-BA53-4839-8957-F4CFA3F254EA}";

inline constexpr std::string_view GUID_GPMoveStyle = "{AD86DCEE-F5E8-4697-B2D9-005C3ADEADCF}";
inline constexpr std::string_view GUID_GPAppearence = "{FD601BDC-0822-4D7B-917A-8EF6B081E62E}";
inline constexpr std::string_view GUID_GPBorderStyle = "{7C51F88B-5B01-47B2-852E-4490CE750F25}";
inline constexpr std::string_view GUID_GPBackStyle = "{F99746E2-2F0C-4BB4-8F9D-A6E88021473F}";
inline constexpr std::string_view GUID_GPDrawMode = "{A5272ED5-4E8C-4181-B67D-A81AA1E9BDF1}";
inline constexpr std::string_view GUID_GPDrawStyle = "{10DAF01C-4F27-41D8-801E-A90AE2866370}";
inline constexpr std::string_view GUID_GPFillStyle = "{E1B6343B-6E15-4949-8AA3-A4FF711E2DE2}";
inline constexpr std::string_view GUID_GPLinkMode = "{E9B8227D-11F2-469A-A9D3-405905F78508}";
inline constexpr std::string_view GUID_GPOLEDragMode = "{EA70ACF5-CEA3-4789-92D1-42A1B8F8FAC2}";
inline constexpr std::string_view GUID_GPOLEDropMode = "{7D18E826-B151-4145-915E-5EBF3C1A400A}";
inline constexpr std::string_view GUID_GPScaleMode = "{6C519420-E6AD-4342-AC06-9EBA2FD32DAC}";
inline constexpr std::string_view GUID_GPMousePointer = "{E3206244-001D-4A46-9CC6-3EAA8A227EA7}";

inline constexpr std::string_view ProgID_GlassPane = "GlassPaneLib.GlassPane";
inline constexpr std::string_view FileName_GlassPane = "GlassPane.ocx";

} // namespace glasspane
