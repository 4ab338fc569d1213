// The bridge to the cloud fonts, and what it says to the user.

#include "folvane/cloud/seeds.h"
#include "folvane/fontmenu/velloc_utils.h"
#include "folvane/object/boss_table.h"
#include "folvane/object/session.h"
#include "plugin/implementation_ids.h"

namespace {

const BossTable kBosses{
    {.addTo = kUtilsBoss, .with = {{IVellocUtils::kIID, kVellocUtilsImpl}}},
    {.addTo = kSessionBoss,
     .with =
         {
             {IVellocFontSeedMgr::kIID, kVellocFontSeedMgrImpl},
             {IVellocNotificationHandler::kIID, kVellocNotificationHandlerImpl},
             {kCloudNotificationTaskIID, kVLNotificationWatcherIdleTaskImpl},
             {kNetworkWatcherTaskIID, kVLNetworkWatcherIdleTaskImpl},
         }},
};

const StringTable kStrings{
    {"VLUserOffLineErr", "You are offline. Connect to the internet to browse and activate cloud fonts.",
     "オフラインです。クラウドフォントを使用するにはインターネットに接続してください。"},
    {"VLUserNimbraUnreachableErr", "The font service cannot be reached. Try again later.",
     "フォントサービスに接続できません。後でもう一度お試しください。"},
    {"VLUserAuthFailureError", "The font service did not accept your sign-in.",
     "フォントサービスの認証に失敗しました。"},
    {"VLUserGenericErrorStr", "Something went wrong with the cloud fonts. Try again later.",
     "クラウドフォントでエラーが発生しました。後でもう一度お試しください。"},
    {"VLUserDiskWriteErr",
     "The cloud fonts cannot be stored, because the data folder cannot be written to. Make it writable and make room "
     "on its disk, or choose another data folder, then start Folvane again.",
     "データフォルダーに書き込めないため、クラウドフォントを保存できません。フォルダーを書き込み可能にしてディスクの空"
     "き容量を確保するか、別のデータフォルダーを選んでから、Folvane を起動し直してください。"},
    {"VLInitializationInProgressMsg", "Loading the cloud fonts…", "クラウドフォントを読み込み中…"},
    {"kNormalStatefontTip", "Activate", "アクティベート"},
    {"kSyncInProgressTip", "Activating…", "アクティベート中…"},
    {"kPartialActivatedNodeTip", "Activate the remaining styles", "残りのスタイルをアクティベート"},
    {"kDeactivateFontsTip", "Deactivate", "ディアクティベート"},
    {"kDeactivatingTip", "Deactivating…", "ディアクティベート中…"},
    {"Activating Font", "", "フォントをアクティベート中"},
};

}  // namespace
