<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>QWaitClass</name>
    <message>
        <source>Photo Recovery</source>
        <translation>写真の復元</translation>
    </message>
    <message>
        <source>Data Recovery</source>
        <translation>データの復元</translation>
    </message>
</context>
<context>
    <name>ScanResults</name>
    <message>
        <source>Scanning</source>
        <translation>スキャン中</translation>
    </message>
    <message>
        <source>Scan Progress</source>
        <translation>スキャンの進行状況</translation>
    </message>
    <message>
        <source>Phase 1 of 1</source>
        <translation>フェーズ 1/1</translation>
    </message>
    <message>
        <source>Looking In:</source>
        <translation>検索場所:</translation>
    </message>
    <message>
        <source>Scanning Status:</source>
        <translation>スキャン状態:</translation>
    </message>
    <message>
        <source>Files Found:</source>
        <translation>検出されたファイル:</translation>
    </message>
    <message>
        <source>Time Elapsed:</source>
        <translation>経過時間:</translation>
    </message>
    <message>
        <source>Time Left:</source>
        <translation>残り時間:</translation>
    </message>
    <message>
        <source>Scanning under progress, please wait...</source>
        <translation>スキャン中です。しばらくお待ちください...</translation>
    </message>
    <message>
        <source>Scanning for files &amp; folders...</source>
        <translation>ファイルとフォルダを検索中...</translation>
    </message>
    <message>
        <source>Calculating...</source>
        <translation>計算中...</translation>
    </message>
    <message>
        <source>Turn On Preview</source>
        <translation>プレビューをオン</translation>
    </message>
    <message>
        <source>Turn Off Preview</source>
        <translation>プレビューをオフ</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>復元</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>ディープスキャン</translation>
    </message>
    <message>
        <source>Classic List</source>
        <translation>クラシックリスト</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>ファイルリスト</translation>
    </message>
    <message>
        <source>Deleted List</source>
        <translation>削除済みリスト</translation>
    </message>
    <message>
        <source>Software is looking for your recoverable files.</source>
        <translation>復元可能なファイルを検索しています。</translation>
    </message>
    <message>
        <source>This may take some time depending on the size and condition of your storage media.</source>
        <translation>ストレージメディアのサイズと状態によっては時間がかかる場合があります。</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>進む</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>環境設定</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>選択した項目でタスクを実行</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>設定...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>アップデート...</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>スキャンを保存</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>スキャンを読み込む</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>イメージを作成</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>イメージを読み込む</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>German</source>
        <translation>ドイツ語</translation>
    </message>
    <message>
        <source>French</source>
        <translation>フランス語</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>イタリア語</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>スペイン語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中国語</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <translation>作成日</translation>
    </message>
    <message>
        <source>Modification Date</source>
        <translation>変更日</translation>
    </message>
    <message>
        <source>Show items in icon view</source>
        <translation>アイコン表示</translation>
    </message>
    <message>
        <source>Show items in details view</source>
        <translation>詳細表示</translation>
    </message>
    <message>
        <source>Show items in list view</source>
        <translation>リスト表示</translation>
    </message>
    <message>
        <source>Show items in cover flow view</source>
        <translation>Cover Flow 表示</translation>
    </message>
    <message>
        <source>Stop showing items</source>
        <translation>項目の表示を停止</translation>
    </message>
    <message>
        <source>No deleted data found...</source>
        <translation>削除されたデータは見つかりませんでした...</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>実行</translation>
    </message>
    <message>
        <source>Scan cannot be resumed from the current stage.</source>
        <translation>現在の段階からスキャンを再開することはできません。</translation>
    </message>
    <message>
        <source>Do you wish to abort the scan?</source>
        <translation>スキャンを中止しますか?</translation>
    </message>
    <message>
        <source>Application Running.</source>
        <translation>アプリケーションは実行中です。</translation>
    </message>
    <message>
        <source>Please halt the current process to Exit.</source>
        <translation>終了するには現在の処理を停止してください。</translation>
    </message>
    <message>
        <source>Scan aborted.</source>
        <translation>スキャンは中止されました。</translation>
    </message>
    <message>
        <source>files found in</source>
        <translation>個のファイル（フォルダー</translation>
    </message>
    <message>
        <source>folders</source>
        <translation>個）が見つかりました</translation>
    </message>
    <message>
        <source>of Data Recoverable.</source>
        <translation>のデータを復元できます。</translation>
    </message>
    <message>
        <source>Deep Scan results will report all data found.</source>
        <translation>ディープスキャンの結果には、見つかったすべてのデータが表示されます。</translation>
    </message>
    <message>
        <source>In case you do not find what you are looking for, please click on &apos;Deep Scan&apos; at the bottom of the results window for better results.</source>
        <translation>目的のファイルが見つからない場合は、結果ウィンドウ下部の「ディープスキャン」をクリックすると、より良い結果が得られます。</translation>
    </message>
</context>
<context>
    <name>ScanResultsWin</name>
    <message>
        <source>Click here</source>
        <translation>ここをクリック</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>復元</translation>
    </message>
</context>
<context>
    <name>MsgDlg</name>
    <message>
        <source>Scanning Completed Successfully!</source>
        <translation>スキャンが正常に完了しました！</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AddHeaderAdvancedWdgt</name>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
</context>
<context>
    <name>AdvancePreference</name>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
</context>
<context>
    <name>AdvancePreferenceWdgt</name>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Add File Type</source>
        <translation>ファイルの種類を追加</translation>
    </message>
    <message>
        <source>Edit File Type</source>
        <translation>ファイルの種類を編集</translation>
    </message>
    <message>
        <source>Edit Size</source>
        <translation>サイズを編集</translation>
    </message>
    <message>
        <source>Exclude these files only</source>
        <translation>これらのファイルのみ除外</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>フィルター</translation>
    </message>
    <message>
        <source>I don&apos;t know how to add file type</source>
        <translation>ファイルの種類の追加方法がわからない</translation>
    </message>
    <message>
        <source>I know how to add file type</source>
        <translation>ファイルの種類の追加方法を知っている</translation>
    </message>
    <message>
        <source>Include these files only</source>
        <translation>これらのファイルのみ含める</translation>
    </message>
    <message>
        <source>Put New Average Size</source>
        <translation>新しい平均サイズを入力</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Remove Filter</source>
        <translation>フィルターを削除</translation>
    </message>
    <message>
        <source>Specify file filter while saving selected data. If not present in the list, put your file extensions delimited by comma in below editbox (e.g.  *.jpg,*.bmp,*.tiff)</source>
        <translation>選択したデータを保存するときのファイルフィルターを指定します。一覧にない場合は、下の欄に拡張子をカンマ区切りで入力してください（例: *.jpg,*.bmp,*.tiff）</translation>
    </message>
    <message>
        <source>Using &apos;Edit Size&apos; button, edit the average size of a file type if listed here. Not applicable to file types that support exact file size recovery.</source>
        <translation>「サイズを編集」ボタンで、一覧にあるファイルの種類の平均サイズを変更できます。正確なサイズで復元できるファイルの種類には適用されません。</translation>
    </message>
    <message>
        <source>You can delete user defined file types using &apos;Remove&apos; button.</source>
        <translation>「削除」ボタンで、ユーザー定義のファイルの種類を削除できます。</translation>
    </message>
</context>
<context>
    <name>AdvancedAddHeader</name>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Put  Average File Size:</source>
        <translation>平均ファイルサイズ:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>Select Group:</source>
        <translation>グループを選択:</translation>
    </message>
    <message>
        <source>To add a new file type add 10 or more sample files using &apos;Add&apos; button. The software will identify the file signature for you.</source>
        <translation>新しいファイルの種類を追加するには、「追加」ボタンでサンプルファイルを10個以上追加してください。ソフトウェアがファイルのシグネチャを識別します。</translation>
    </message>
</context>
<context>
    <name>CreateImage</name>
    <message>
        <source>Advanced Settings</source>
        <translation>詳細設定</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>イメージを作成</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>ファイルシステム</translation>
    </message>
    <message>
        <source>Media Name</source>
        <translation>メディア名</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>次へ</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>一覧を更新しています...</translation>
    </message>
    <message>
        <source>Select the drive or volume to create a sector by sector image. This is useful in case your drive or volume has bad sectors. Once the image has been created successfully, it will be listed automatically in the list and can be used for data recovery.</source>
        <translation>セクター単位のイメージを作成するドライブまたはボリュームを選択してください。ドライブやボリュームに不良セクターがある場合に役立ちます。作成したイメージは自動的に一覧に表示され、データの復元に使用できます。</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
</context>
<context>
    <name>FileListSettings</name>
    <message>
        <source>Audio formats</source>
        <translation>オーディオ形式</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>拡張子</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>ファイルの種類</translation>
    </message>
    <message>
        <source>For faster scanning and better recovery results, select only those file types that are to be recovered (applicable in &apos;Deep Scan&apos; only).</source>
        <translation>スキャンを速くし、より良い復元結果を得るには、復元するファイルの種類だけを選択してください（ディープスキャンのみ）。</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Photo formats</source>
        <translation>写真形式</translation>
    </message>
    <message>
        <source>Size(KB)</source>
        <translation>サイズ (KB)</translation>
    </message>
    <message>
        <source>Video formats</source>
        <translation>ビデオ形式</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsWdgt</name>
    <message>
        <source>Hide partitions with size less than or equal to</source>
        <translation>次のサイズ以下のパーティションを隠す</translation>
    </message>
    <message>
        <source>Preview raw formats/corrupt files in safe mode</source>
        <translation>RAW形式・破損ファイルをセーフモードでプレビュー</translation>
    </message>
    <message>
        <source>Show file preview instead of file icon</source>
        <translation>ファイルアイコンの代わりにプレビューを表示</translation>
    </message>
    <message>
        <source>Show message before displaying preview of large files</source>
        <translation>大きなファイルのプレビュー前にメッセージを表示</translation>
    </message>
    <message>
        <source>Show preview of photos files found during scanning</source>
        <translation>スキャン中に見つかった写真をプレビュー</translation>
    </message>
    <message>
        <source>This option shows preview of raw formats/corrupt files in safe mode. It takes some additional time in processing.</source>
        <translation>RAW形式や破損ファイルをセーフモードでプレビューします。処理に少し時間がかかります。</translation>
    </message>
    <message>
        <source>This will show preview of files in thumbnail view instead of associated file icon. This may result in slower performance.</source>
        <translation>サムネール表示で、ファイルアイコンの代わりにプレビューを表示します。表示が遅くなることがあります。</translation>
    </message>
    <message>
        <source>This will show preview of photos found during scanning. This may result in slower scanning process. Corrupted files may impact recovery results also.</source>
        <translation>スキャン中に見つかった写真をプレビューします。スキャンが遅くなることがあります。破損ファイルは復元結果にも影響することがあります。</translation>
    </message>
    <message>
        <source>While searching for lost/deleted partitions, a number of small size lost/deleted partitions are listed.</source>
        <translation>失われた／削除されたパーティションを検索すると、小さなパーティションが多数表示されます。</translation>
    </message>
</context>
<context>
    <name>ImageScanPage</name>
    <message>
        <source>Date &amp; Time</source>
        <translation>日時</translation>
    </message>
    <message>
        <source>Deep Scan</source>
        <translation>ディープスキャン</translation>
    </message>
    <message>
        <source>Enable in case of a severe corruption for a thorough scan</source>
        <translation>重度の破損がある場合は有効にして徹底的にスキャン</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>ファイルシステム</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>スキャン</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
</context>
<context>
    <name>LoadImageWindow</name>
    <message>
        <source>It is not a valid image file.</source>
        <translation>有効なイメージファイルではありません。</translation>
    </message>
    <message>
        <source>To recover data from an image made by another program, such as an .iso file, attach it read-only as a loop device: %1. Its volumes then appear on the drive page.</source>
        <translation>他のプログラムで作成したイメージ (.iso ファイルなど) からデータを復元するには、読み取り専用のループデバイスとして接続してください: %1。そのボリュームがドライブページに表示されます。</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>イメージを読み込む</translation>
    </message>
    <message>
        <source>Refreshing list...</source>
        <translation>一覧を更新しています...</translation>
    </message>
    <message>
        <source>Select a previously saved image file to recover data from it.</source>
        <translation>データを復元する、以前に保存したイメージファイルを選択してください。</translation>
    </message>
</context>
<context>
    <name>MainWindowFrame</name>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>イメージを作成</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>進む</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>イメージを読み込む</translation>
    </message>
    <message>
        <source>Load Scan</source>
        <translation>スキャンを読み込む</translation>
    </message>
    <message>
        <source>Perform tasks with the selected item</source>
        <translation>選択した項目で操作を実行</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>環境設定</translation>
    </message>
    <message>
        <source>Save Scan</source>
        <translation>スキャンを保存</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>設定...</translation>
    </message>
    <message>
        <source>Update...</source>
        <translation>アップデート...</translation>
    </message>
</context>
<context>
    <name>ManuallyAddHeader</name>
    <message>
        <source>Also specify its corresponding offset (between 0 and 511) in decimal format.</source>
        <translation>対応するオフセット（0～511）も10進数で指定してください。</translation>
    </message>
    <message>
        <source>At offset (in decimal)</source>
        <translation>オフセット（10進数）</translation>
    </message>
    <message>
        <source>File Extension</source>
        <translation>ファイル拡張子</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>グループ</translation>
    </message>
    <message>
        <source>Header (in hexadecimal)</source>
        <translation>ヘッダー（16進数）</translation>
    </message>
    <message>
        <source>Max File Size</source>
        <translation>最大ファイルサイズ</translation>
    </message>
    <message>
        <source>Software Name</source>
        <translation>ソフトウェア名</translation>
    </message>
    <message>
        <source>Specify signature by entering header (maximum of 8 bytes - Ex: 01 ff 0c d1 f4 00 03 05) in hexadecimal format.</source>
        <translation>ヘッダーを16進数で入力してシグネチャを指定してください（最大8バイト。例: 01 ff 0c d1 f4 00 03 05）。</translation>
    </message>
</context>
<context>
    <name>ManuallyAddHeaderWdgt</name>
    <message>
        <source>Audio</source>
        <translation>オーディオ</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>写真</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>ビデオ</translation>
    </message>
</context>
<context>
    <name>QPreferencesMainWindow</name>
    <message>
        <source>Add File Type</source>
        <translation>ファイルの種類を追加</translation>
    </message>
    <message>
        <source>Advanced Options</source>
        <translation>詳細オプション</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>プレビュー</translation>
    </message>
    <message>
        <source>Set Filter</source>
        <translation>フィルターを設定</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Supported File Types</source>
        <translation>ファイルの種類</translation>
    </message>
</context>
<context>
    <name>SelectRegionDlg</name>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Ending Sector</source>
        <translation>終了セクター</translation>
    </message>
    <message>
        <source>Range Selection Scale</source>
        <translation>範囲選択スケール</translation>
    </message>
    <message>
        <source>Select Range to Create Image.</source>
        <translation>イメージを作成する範囲を選択してください。</translation>
    </message>
    <message>
        <source>Select Region</source>
        <translation>領域を選択</translation>
    </message>
    <message>
        <source>Select Starting &amp;amp; Ending Sector OR Select Range on Scale below.</source>
        <translation>開始・終了セクターを選択するか、下のスケールで範囲を選択してください。</translation>
    </message>
    <message>
        <source>Starting Sector</source>
        <translation>開始セクター</translation>
    </message>
</context>
<context>
    <name>UpdatePreference</name>
    <message>
        <source>Check for Updates </source>
        <translation>アップデートを確認 </translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>アップデートを自動的に確認</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Photo Recovery. An active internet connection is required.</source>
        <translation>下の「アップデートを確認」をクリックすると、Zuderaz Photo Recovery の新しいアップデートを確認します。インターネット接続が必要です。</translation>
    </message>
    <message>
        <source>Click on &apos;Check for Updates&apos; below to check for new updates for Zuderaz Data Recovery. An active internet connection is required.</source>
        <translation>下の「アップデートを確認」をクリックすると、Zuderaz Data Recovery の新しいアップデートを確認します。インターネット接続が必要です。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>毎日</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>毎月</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>毎週</translation>
    </message>
</context>
</TS>
