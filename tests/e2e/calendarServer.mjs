// A calendar server for the browser tests that sends no CORS headers. It
// listens on every address: `base` is its loopback address, `networkBase` the
// machine's own network address (null when the machine has none).
import { createServer } from 'node:http'
import { networkInterfaces } from 'node:os'

// The first IPv4 address of the machine that is not the loopback's.
function networkAddress() {
  for (const list of Object.values(networkInterfaces())) {
    for (const a of list ?? []) if (a.family === 'IPv4' && !a.internal) return a.address
  }
  return null
}

// `routes` maps a path to the calendar text it answers, or to a function of
// (request, response) that answers itself; any other path is a 404. A test may
// change the routes while the server runs.
export function startCalendarServer(routes) {
  const requests = []
  const server = createServer((req, res) => {
    requests.push(req.url)
    const body = routes[req.url]
    if (typeof body === 'function') return body(req, res)
    if (body === undefined) {
      res.writeHead(404, { 'Content-Type': 'text/plain' })
      res.end('not here')
      return
    }
    res.writeHead(200, { 'Content-Type': 'text/calendar; charset=utf-8' })
    res.end(body)
  })
  return new Promise((resolve) => {
    server.listen(0, '0.0.0.0', () => {
      const { port } = server.address()
      const address = networkAddress()
      resolve({
        base: `http://127.0.0.1:${port}`,
        networkBase: address ? `http://${address}:${port}` : null,
        requests,
        stop: () => new Promise((r) => {
          server.closeAllConnections?.()
          server.close(r)
        }),
      })
    })
  })
}

// A route that starts to answer `text` chunked and drops the connection
// halfway, before the last chunk (as a dropped connection does).
export const cutHalfway = (text) => (req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/calendar; charset=utf-8' })
  res.write(text.slice(0, Math.floor(text.length / 2)), () => res.socket.destroy())
}
