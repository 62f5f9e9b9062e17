<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>BrowseRepair</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 写真修復</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべて選択</translation>
    </message>
    <message>
        <source>Show Thumbnail</source>
        <translation>サムネイルを表示</translation>
    </message>
    <message>
        <source>Repairing Selected photos</source>
        <translation>選択した写真を修復しています</translation>
    </message>
    <message>
        <source>Repair process completed.</source>
        <translation>修復が完了しました。</translation>
    </message>
    <message>
        <source>&amp;About Zuderaz Repair for Photo</source>
        <translation>Zuderaz 写真修復について(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Help Topics</source>
        <translation>ヘルプ トピック(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Email to Zuderaz Support</source>
        <translation>Zuderaz サポートにメール(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;View Knowledgebase Articles</source>
        <translation>ナレッジベースを表示(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;KTJPG</source>
        <translation>&amp;KTJPG</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Update Wizard...</source>
        <translation>アップデート ウィザード(&amp;U)...</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>&amp;View Support Section</source>
        <translation>サポート セクションを表示(&amp;V)</translation>
    </message>
    <message>
        <source>Submit Enquiry</source>
        <translation>問い合わせを送信</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>ファイルを追加</translation>
    </message>
    <message>
        <source>Remove Files</source>
        <translation>ファイルを削除</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>More Tools</source>
        <translation>その他のツール</translation>
    </message>
    <message>
        <source>Recover Photo</source>
        <translation>写真を復元</translation>
    </message>
    <message>
        <source>Repair Video</source>
        <translation>ビデオを修復</translation>
    </message>
    <message>
        <source> File Name</source>
        <translation> ファイル名</translation>
    </message>
    <message>
        <source> Path</source>
        <translation> パス</translation>
    </message>
    <message>
        <source> Size (KB)</source>
        <translation> サイズ (KB)</translation>
    </message>
    <message>
        <source> Modified Date</source>
        <translation> 更新日</translation>
    </message>
    <message>
        <source> Created Date</source>
        <translation> 作成日</translation>
    </message>
    <message>
        <source>  File Name</source>
        <translation>  ファイル名</translation>
    </message>
    <message>
        <source>  Status</source>
        <translation>  状態</translation>
    </message>
    <message>
        <source>  Path</source>
        <translation>  パス</translation>
    </message>
    <message>
        <source>  Size</source>
        <translation>  サイズ</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Save Repaired Files</source>
        <translation>修復したファイルを保存</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>修復</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>言語</translation>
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
        <source>This may take a while, depending on the number of photos and their file size. Please wait while the process is completed.</source>
        <translation>写真の数とサイズによっては時間がかかります。処理が完了するまでお待ちください。</translation>
    </message>
    <message>
        <source>File name already added to list.</source>
        <translation>このファイル名はすでにリストにあります。</translation>
    </message>
    <message>
        <source>Select one or more files to open</source>
        <translation>開くファイルを1つ以上選択してください</translation>
    </message>
    <message>
        <source>Add File</source>
        <translation>ファイルを追加</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message>
        <source>Checking for updates is not available in this build.</source>
        <translation>このビルドでは更新の確認は利用できません。</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>サムネイル</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>停止しています...</translation>
    </message>
    <message>
        <source>Not repaired</source>
        <translation>修復できませんでした</translation>
    </message>
    <message>
        <source>Advanced Repair</source>
        <translation>高度な修復</translation>
    </message>
    <message>
        <source>Advanced repair</source>
        <translation>高度な修復</translation>
    </message>
    <message>
        <source>Aborted</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Click on the 'Save Repaired Files' to save all your repaired photos. Click the file to preview it. </source>
        <translation>「修復したファイルを保存」をクリックすると、修復したすべての写真を保存します。ファイルをクリックするとプレビューを表示します。</translation>
    </message>
    <message>
        <source>Click on "Add File" to add corrupt JPEG files for repair.You can also simply "Drag &amp; Drop" them in space above.</source>
        <translation>「ファイルを追加」をクリックして、修復する破損したJPEGファイルを追加します。上の領域にドラッグ＆ドロップすることもできます。</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>終了してもよろしいですか?</translation>
    </message>
    <message>
        <source>Repairing file </source>
        <translation>ファイルを修復中 </translation>
    </message>
    <message>
        <source>of</source>
        <translation>/</translation>
    </message>
    <message>
        <source>Repaired</source>
        <translation>修復済み</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged</source>
        <translation>ヘッダーは修復済み、画像データは破損したまま</translation>
    </message>
    <message>
        <source>Extracted</source>
        <translation>抽出済み</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>フォルダーを選択</translation>
    </message>
    <message>
        <source>Selected destination path is read-only (restricted by the operating system).</source>
        <translation>選択した保存先は読み取り専用です(オペレーティングシステムによる制限)。</translation>
    </message>
    <message>
        <source>Select a different location to proceed.</source>
        <translation>続行するには別の場所を選択してください。</translation>
    </message>
    <message>
        <source>%1 of %2 image(s) saved.</source>
        <translation>%2 枚中 %1 枚の画像を保存しました。</translation>
    </message>
    <message>
        <source>These folders could not be made:</source>
        <translation>次のフォルダーを作成できませんでした:</translation>
    </message>
    <message>
        <source>These files could not be saved:</source>
        <translation>次のファイルを保存できませんでした:</translation>
    </message>
    <message>
        <source>About Zuderaz Repair for Photo</source>
        <translation>Zuderaz 写真修復について</translation>
    </message>
    <message>
        <source>Header repaired, picture data still damaged: %1</source>
        <translation>ヘッダーは修復済み、画像データは破損したまま: %1</translation>
    </message>
    <message>
        <source>Saved, picture data still damaged: %1</source>
        <translation>保存済み、画像データは破損したまま: %1</translation>
    </message>
    <message>
        <source>No damage found</source>
        <translation>破損は見つかりませんでした</translation>
    </message>
    <message>
        <source>No damage found, nothing rebuilt: %1</source>
        <translation>破損なし、再構築なし: %1</translation>
    </message>
    <message>
        <source>Not repaired: %1</source>
        <translation>修復されていません: %1</translation>
    </message>
    <message>
        <source>Not repaired: picture data damaged</source>
        <translation>修復されていません: 画像データが破損しています</translation>
    </message>
    <message>
        <source>Not repaired: quantisation and Huffman tables damaged</source>
        <translation>修復されていません: 量子化テーブルとハフマンテーブルが破損しています</translation>
    </message>
    <message>
        <source>Not repaired: quantisation table damaged</source>
        <translation>修復されていません: 量子化テーブルが破損しています</translation>
    </message>
    <message>
        <source>Not repaired: Huffman table damaged</source>
        <translation>修復されていません: ハフマンテーブルが破損しています</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation and Huffman tables still damaged</source>
        <translation>ヘッダーは一部修復済み、量子化テーブルとハフマンテーブルは破損したまま</translation>
    </message>
    <message>
        <source>Header partly repaired, quantisation table still damaged</source>
        <translation>ヘッダーは一部修復済み、量子化テーブルは破損したまま</translation>
    </message>
    <message>
        <source>Header partly repaired, Huffman table still damaged</source>
        <translation>ヘッダーは一部修復済み、ハフマンテーブルは破損したまま</translation>
    </message>
    <message>
        <source>Header partly repaired, tables still damaged: %1</source>
        <translation>ヘッダーは一部修復済み、テーブルは破損したまま: %1</translation>
    </message>
    <message>
        <source>Saved, tables still damaged: %1</source>
        <translation>保存済み、テーブルは破損したまま: %1</translation>
    </message>
    <message>
        <source>Not saved, not repaired: %1</source>
        <translation>保存されていません（修復されていません）: %1</translation>
    </message>
    <message>
        <source>Not repaired: only tiled HEIC photos can be rebuilt</source>
        <translation>修復されていません: タイル分割された HEIC 写真のみ再構築できます</translation>
    </message>
    <message>
        <source>A repaired file could not be written: the disk is full or cannot be written.</source>
        <translation>修復したファイルを書き込めませんでした。ディスクがいっぱいか、書き込みできません。</translation>
    </message>
    <message>
        <source>Repaired: %1 of %2 photos.</source>
        <translation>修復済み: %2 枚中 %1 枚の写真。</translation>
    </message>
    <message>
        <source>Stopped before repair: %1</source>
        <translation>修復前に停止: %1</translation>
    </message>
    <message>
        <source>The help page could not be opened: no program to show it was found.</source>
        <translation>ヘルプページを開けませんでした: 表示できるプログラムが見つかりません。</translation>
    </message>
    <message>
        <source>The help pages are not installed.</source>
        <translation>ヘルプページはインストールされていません。</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>ほか %1 件</translation>
    </message>
</context>
<context>
    <name>AdvancedRepairDlg</name>
    <message>
        <source>Advanced Repair</source>
        <translation>高度な修復</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. </source>
        <translation>ひどく破損したJPEGを修復するには、このオプションを使います。</translation>
    </message>
    <message>
        <source>Click &amp;quot;Next&amp;quot; to add a 'sample JPEG' of the same format, shot using the same device.</source>
        <translation>&amp;quot;次へ&amp;quot;をクリックして、同じ機器で撮影した同じ形式のサンプルJPEGを追加します。</translation>
    </message>
    <message>
        <source>The sample and the damaged JPEG remain unchanged during repair process.</source>
        <translation>サンプルと破損したJPEGは修復中に変更されません。</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 写真修復</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>次へ</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged JPEG. Click Next to add a 'sample JPEG' of the same format, shot using the same device. The sample and the damaged JPEGs remain unchanged during repair process.</source>
        <translation>ひどく破損したJPEGを修復するには、このオプションを使います。「次へ」をクリックして、同じ機器で撮影した同じ形式のサンプルJPEGを追加します。サンプルと破損したJPEGは修復中に変更されません。</translation>
    </message>
    <message>
        <source>Use this option to repair severely damaged HEIC. Click Next to add a 'sample HEIC %1' of the same format. The sample and the damaged HEIC remain unchanged during repair process.</source>
        <translation>ひどく破損したHEICを修復するには、このオプションを使います。「次へ」をクリックして、サンプルHEIC '%1' (同じ形式) を追加します。サンプルと破損したHEICは修復中に変更されません。</translation>
    </message>
</context>
<context>
    <name>AlreadyExistFileDlg</name>
    <message>
        <source>File Exists</source>
        <translation>ファイルが存在します</translation>
    </message>
    <message>
        <source>File Name :</source>
        <translation>ファイル名:</translation>
    </message>
    <message>
        <source>Rename to :</source>
        <translation>新しい名前:</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>名前を変更</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>上書き</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>Rename All</source>
        <translation>すべて名前を変更</translation>
    </message>
    <message>
        <source>Overwrite All</source>
        <translation>すべて上書き</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>すべてスキップ</translation>
    </message>
</context>
<context>
    <name>BackApplicationDlg</name>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 写真修復</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>This action will clear repair results.
Do you want to go back to previous screen?</source>
        <translation>この操作で修復結果は消去されます。
前の画面に戻りますか?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
</context>
<context>
    <name>CloseDlg</name>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>終了してもよろしいですか?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
</context>
<context>
    <name>CompletionMsg</name>
    <message>
        <source>Repair Complete</source>
        <translation>修復完了</translation>
    </message>
    <message>
        <source>Repair process completed.

Thumbnails are listed as 'filename_Tx' if available.
Thumbnails are small sized images of large JPEGs.</source>
        <translation>修復が完了しました。

サムネイルがある場合は「ファイル名_Tx」として表示されます。
サムネイルは大きなJPEGの縮小画像です。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FolderExist</name>
    <message>
        <source>Folder Exists</source>
        <translation>フォルダーが存在します</translation>
    </message>
    <message>
        <source>Folder Exist</source>
        <translation>フォルダーが存在します</translation>
    </message>
    <message>
        <source>Folder Name : </source>
        <translation>フォルダー名: </translation>
    </message>
    <message>
        <source>Rename to : </source>
        <translation>新しい名前: </translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>名前を変更</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>上書き</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 写真修復</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>終了してもよろしいですか?</translation>
    </message>
</context>
<context>
    <name>QLicenseAgreement</name>
    <message>
        <source>License Agreement</source>
        <translation>使用許諾契約</translation>
    </message>
    <message>
        <source>Disagree</source>
        <translation>同意しない</translation>
    </message>
    <message>
        <source>I Agree</source>
        <translation>同意する</translation>
    </message>
</context>
<context>
    <name>ReferenceFileDlg</name>
    <message>
        <source>Add a sample JPEG :</source>
        <translation>サンプルJPEGを追加:</translation>
    </message>
    <message>
        <source>Add a sample HEIC :</source>
        <translation>サンプルHEICを追加:</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Photo</source>
        <translation>Zuderaz 写真修復</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>参照</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>修復</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source> Apply to all files of same format.</source>
        <translation> 同じ形式のすべてのファイルに適用</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Important marker missing. File can't repaire.</source>
        <translation>重要なマーカーがありません。ファイルを修復できません。</translation>
    </message>
    <message>
        <source>(Invalid File)</source>
        <translation>(無効なファイル)</translation>
    </message>
</context>
<context>
    <name>SavingFinishDlg</name>
    <message>
        <source>Saving Complete</source>
        <translation>保存完了</translation>
    </message>
    <message>
        <source>Image(s) saved successfully.</source>
        <translation>画像を保存しました。</translation>
    </message>
    <message>
        <source>Click here</source>
        <translation>ここをクリック</translation>
    </message>
    <message>
        <source>to open containing folder.</source>
        <translation>すると保存先フォルダーを開きます。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>StopDialog</name>
    <message>
        <source>Stop Repair</source>
        <translation>修復を停止</translation>
    </message>
</context>
<context>
    <name>StopDlg</name>
    <message>
        <source>Stop Repair</source>
        <translation>修復を停止</translation>
    </message>
    <message>
        <source>Zuderaz Repair for Video</source>
        <translation>Zuderaz ビデオ修復</translation>
    </message>
    <message>
        <source>Do you want to stop the current process?</source>
        <translation>現在の処理を停止しますか?</translation>
    </message>
    <message>
        <source>You can't resume the process from this point. All the changes will be discarded. </source>
        <translation>この時点から処理を再開することはできません。すべての変更は破棄されます。</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
</context>
</TS>
