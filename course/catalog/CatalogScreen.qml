import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Course

// The course tab: eras as coloured, foldable headers with their lessons, and a search over
// the lessons' titles and names.
Page {
    id: screen

    required property PendingCourse course
    property StackView navigation

    readonly property alias catalog: catalog

    function openLesson(row) {
        const lesson = catalog.lessonAt(row)
        if (lesson && navigation)
            navigation.push(Qt.resolvedUrl("LessonScreen.qml"), {
                                lesson: lesson,
                                navigation: navigation
                            })
    }

    CatalogModel {
        id: catalog
        course: screen.course
        query: search.text
    }

    Shortcut {
        sequence: StandardKey.Find
        enabled: screen.visible
        onActivated: search.forceActiveFocus()
    }

    header: AppToolBar {
        title: "青禾书堂"

        ToolButton {
            objectName: "foldAllButton"
            visible: catalog.indexed
            icon.source: catalog.allFolded ? "icons/unfold_more.svg" : "icons/unfold_less.svg"
            ToolTip.text: catalog.allFolded ? "全部展开" : "全部收起"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            onClicked: catalog.toggleAll()
        }

        below: TextField {
            id: search
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.topMargin: 0
            placeholderText: "搜索课名 / 人物"
            leftPadding: 40
            topPadding: 10
            bottomPadding: 10
            // A filled field: a tinted ground, the primary colour around it while typing.
            background: Rectangle {
                implicitHeight: 44
                radius: 10
                color: "#ECE3CF"
                border.width: search.activeFocus ? 2 : 0
                border.color: AppPalette.primary
            }
            Keys.onDownPressed: lessons.forceActiveFocus()
            Keys.onEscapePressed: text = ""

            Image {
                source: "icons/search.svg"
                sourceSize: Qt.size(20, 20)
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                opacity: 0.6
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: screen.course.status === PendingCourse.Loading
        visible: running
    }

    ColumnLayout {
        objectName: "loadFailed"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: screen.course.status === PendingCourse.Failed
        spacing: 8

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "icons/error_accent.svg"
            sourceSize: Qt.size(40, 40)
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "课程数据加载失败"
            font.pixelSize: 17
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: screen.course.error
            color: "grey"
            font.pixelSize: 13
        }
    }

    Label {
        anchors.centerIn: parent
        visible: catalog.noMatch
        text: "没有找到匹配的课文"
        color: "grey"
    }

    ListView {
        id: lessons
        objectName: "catalogList"
        anchors.fill: parent
        visible: screen.course.status === PendingCourse.Ready && !catalog.noMatch
        model: catalog
        clip: true
        spacing: 0
        topMargin: 4
        bottomMargin: 12
        keyNavigationEnabled: true
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Keys.onReturnPressed: activate(currentIndex)
        Keys.onSpacePressed: activate(currentIndex)
        function activate(row) {
            if (row < 0)
                return
            const item = itemAtIndex(row)
            if (item && item.kind === "era")
                catalog.toggleEra(item.eraId)
            else
                screen.openLesson(row)
        }

        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: "era"
                CatalogEraHeader {
                    width: ListView.view.width
                    highlighted: ListView.isCurrentItem && ListView.view.activeFocus
                    onClicked: {
                        ListView.view.currentIndex = index
                        catalog.toggleEra(eraId)
                    }
                }
            }
            DelegateChoice {
                roleValue: "lesson"
                CatalogLessonRow {
                    width: ListView.view.width
                    highlighted: ListView.isCurrentItem && ListView.view.activeFocus
                    onClicked: {
                        ListView.view.currentIndex = index
                        screen.openLesson(index)
                    }
                }
            }
        }
    }
}
