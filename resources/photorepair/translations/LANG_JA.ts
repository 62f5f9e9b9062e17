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
</context>
</TS>
