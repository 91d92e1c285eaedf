// String ids of the design program's set-up dialogs (model sources, name mapping, SYSTEMs,
// parts, grouping). HarloDlgText gives the text with each "%s" replaced in order.
#pragma once

#include <QString>
#include <QStringList>

namespace HarloDlgStr {
inline constexpr int MsgProcessFailed = 2115;
inline constexpr int AskDeleteSelected = 2116;
inline constexpr int MsgNoRevoProject = 2119;
inline constexpr int MsgNoInputPower = 2120;
inline constexpr int MsgSelectTarget = 2122;
inline constexpr int MsgRevoNotStarted = 2125;
inline constexpr int FilterRevoProject = 2127;
inline constexpr int FilterInputPower = 2128;
inline constexpr int ColumnFolder = 2129;
inline constexpr int MsgTableCopied = 2135;
inline constexpr int MsgClipboardNotOpened = 2138;
inline constexpr int TipCut = 2139;
inline constexpr int ColumnInputPower = 2140;
inline constexpr int TipPaste = 2141;
inline constexpr int MsgSameSystemName = 2142;
inline constexpr int MsgSelectCavities = 2143;
inline constexpr int AskDeleteSystem = 2144;          ///< "%s": the SYSTEM
inline constexpr int FilterGroupingText = 2147;
inline constexpr int AskDeleteGroup = 2151;           ///< "%s": the group
inline constexpr int TitleRevoProject = 2157;
inline constexpr int TitleInputPower = 2158;
inline constexpr int MsgSelectPanels = 2166;
inline constexpr int FilterCorvelProject = 2169;
inline constexpr int TitleCorvelProject = 2170;
inline constexpr int MsgCorvelNotStarted = 2171;
inline constexpr int MsgNoCorvelProject = 2172;
inline constexpr int MsgNoHseaModel = 2173;
inline constexpr int MsgCorvelNotOpened = 2223;       ///< "%s": the file
inline constexpr int MsgRevoProjectMissing = 2225;    ///< "%s": the typed file
inline constexpr int AskChangeInputSubsystems = 2167;
inline constexpr int MsgNoExpData = 2178;
inline constexpr int AskClearSystemEtls = 2180;
inline constexpr int TitleEditComponents = 2181;
inline constexpr int MsgTablePasted = 2182;
inline constexpr int MsgClipboardNoData = 2183;
inline constexpr int AskInitializeTable = 2185;
inline constexpr int MsgTargetsChanged = 2186;
inline constexpr int FilterQuillProject = 2187;
inline constexpr int TitleQuillProject = 2188;
inline constexpr int MsgSelectInputs = 2222;
inline constexpr int ColumnSystemName = 2103;
inline constexpr int ColumnMembers = 2105;
inline constexpr int ColumnGroupMembers = 2124;
} // namespace HarloDlgStr

/// The text of `id` with each "%s" replaced by `args` in order; empty for an unknown id.
QString HarloDlgText(int id, const QStringList& args = {});
