import { describe, expect, it } from 'vitest'
import { appFromPath, pickableApps } from './trackedApps.js'

const running = [
  { exe_name: 'code', exe_path: '/usr/share/code/code', display_name: 'Visual Studio Code' },
  { exe_name: 'code-insiders', exe_path: '/opt/Insiders/code-insiders', display_name: 'Insiders' },
  { exe_name: 'firefox', exe_path: '/usr/lib/firefox/firefox', display_name: 'Firefox' },
  { exe_name: 'xterm', exe_path: '/usr/bin/xterm', display_name: null },
]
const names = (list) => list.map((app) => app.exe_name)

describe('the running-apps picker', () => {
  it.each([
    ['', ['code', 'code-insiders', 'firefox', 'xterm']],
    ['code', ['code', 'code-insiders']],
    ['CODE', ['code', 'code-insiders']],
    ['studio', ['code']],
    ['FireFox', ['firefox']],
    ['term', ['xterm']],
    ['nothing', []],
  ])('searching %j offers %j', (search, expected) => {
    expect(names(pickableApps(running, [], search))).toEqual(expected)
  })

  it('leaves out the paths already taken, compared in lower case', () => {
    expect(names(pickableApps(running, ['/usr/bin/xterm', '/opt/insiders/code-insiders'], ''))).toEqual(['code', 'firefox'])
  })
})

describe('an executable picked by its path', () => {
  it.each([
    ['/opt/Tool/tool.exe', 'tool.exe', 'tool'],
    ['C:\\Tools\\Editor.EXE', 'Editor.EXE', 'Editor'],
    ['/usr/bin/gedit', 'gedit', 'gedit'],
  ])('%s', (path, exeName, displayName) => {
    expect(appFromPath(path)).toEqual({ project_id: 0, exe_name: exeName, exe_path: path, display_name: displayName })
  })
})
