// A stand-in desktop handler for web, mail and phone links (and the schemes
// the program must never hand out): a program started with `env` opens every
// such link in a script that records it. `opened()` answers the links in order.
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

const SCHEMES = ['http', 'https', 'mailto', 'tel', 'file', 'ftp']

export function linkRecorder() {
  const folder = mkdtempSync(join(tmpdir(), 'hourwick-links-'))
  const record = join(folder, 'opened.txt')
  const handler = join(folder, 'handler.sh')
  writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`)
  chmodSync(handler, 0o755)
  const data = join(folder, 'data')
  const config = join(folder, 'config')
  mkdirSync(join(data, 'applications'), { recursive: true })
  mkdirSync(config)
  writeFileSync(join(data, 'applications', 'recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${handler} %u\n` +
    `MimeType=${SCHEMES.map((s) => `x-scheme-handler/${s};`).join('')}\n`)
  writeFileSync(join(config, 'mimeapps.list'), '[Default Applications]\n' +
    SCHEMES.map((s) => `x-scheme-handler/${s}=recorder.desktop\n`).join(''))
  return {
    env: { XDG_DATA_HOME: data, XDG_CONFIG_HOME: config },
    opened: () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : []),
    remove: () => rmSync(folder, { recursive: true, force: true }),
  }
}
