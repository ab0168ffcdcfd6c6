import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A Material page with a title, a line of bold and regular Chinese text and a tab bar.
Page {
    Material.theme: Material.Light
    font.family: "sans-serif"

    header: ToolBar {
        Material.background: "#F7F1E3"
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "青禾书堂"
            font.pixelSize: 20
        }
    }

    Column {
        anchors.centerIn: parent
        Label {
            text: "夏商与西周，东周分两段"
            font.pixelSize: 19
            font.bold: true
        }
        Label {
            text: "春秋和战国，一统秦两汉"
            font.pixelSize: 17
        }
    }

    footer: TabBar {
        TabButton {
            text: "课程"
        }
        TabButton {
            text: "讲席"
        }
        TabButton {
            text: "我的"
        }
    }
}
