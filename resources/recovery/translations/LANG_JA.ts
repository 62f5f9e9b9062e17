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
</TS>
