// What the page benchmarks share: the median of their runs, and an action
// timed inside the real program's page.
//
//   median(xs)                             the middle value (the mean of the two middle ones)
//   STORE                                  a script line defining store(id), a pinia store of the page
//   toastShown(text)                       an expression: a toast holding `text` is on screen
//   dismissToasts(app)                     removes every toast on screen
//   settle()                               a pause for the page's deferred work to end between runs
//   await timedInPage(app, start, check, { marks, stalls })
//                                          { ms, frameGap, stalls, times }
export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

export const STORE = 'const store = (id) => document.getElementById("app").__vue_app__.config.globalProperties.$pinia._s.get(id);'
export const toastShown = (text) =>
  `[...document.querySelectorAll('[data-toast-id]')].some((t) => t.textContent.includes(${JSON.stringify(text)}))`
export const dismissToasts = (app) => app.script(`${STORE} const s = store('toast'); s.toasts.forEach((t) => s.removeToast(t.id))`)
export const settle = () => new Promise((resolve) => setTimeout(resolve, 500))

// Runs `start` (a script, with store() defined) in the page and answers once
// `check` (an expression) holds, to the end of the frame after it:
// - ms: the milliseconds from the start;
// - frameGap: the longest time between two animation frames meanwhile;
// - times: for each of `marks` (name -> expression), when it first held;
// - stalls: with `stalls`, every gap above 50 ms between the answers of a
//   small command sent again and again meanwhile (the program's own thread
//   held up), else [].
export function timedInPage(app, start, check, { marks = {}, stalls = false } = {}) {
  return app.asyncScript(
    `const done = arguments[arguments.length - 1]
     const marks = { ${Object.entries(marks).map(([name, expression]) => `${JSON.stringify(name)}: () => (${expression})`).join(', ')} }
     ${STORE}
     const stalls = []
     let running = true
     let beat = Promise.resolve()
     if (${stalls}) {
       const bridge = window.__hourwickBridge
       let last = performance.now()
       const ping = () => {
         beat = bridge.invoke('get_platform').then(() => {
           const at = performance.now()
           if (at - last > 50) stalls.push(Math.round(at - last))
           last = at
           if (running) setTimeout(ping, 10)
         })
       }
       ping()
     }
     let frameGap = 0
     let lastFrame = performance.now()
     const frame = (at) => {
       frameGap = Math.max(frameGap, at - lastFrame)
       lastFrame = at
       if (running) requestAnimationFrame(frame)
     }
     requestAnimationFrame(frame)
     const times = {}
     const t0 = performance.now();
     ${start}
     const poll = () => {
       for (const [name, holds] of Object.entries(marks)) if (!(name in times) && holds()) times[name] = performance.now() - t0
       if (${check}) {
         const ms = performance.now() - t0
         requestAnimationFrame(() => setTimeout(() => {
           running = false
           frameGap = Math.max(frameGap, performance.now() - lastFrame)
           beat.then(() => done({ ms, stalls, frameGap: Math.round(frameGap), times }))
         }))
       } else setTimeout(poll, 5)
     }
     poll()`,
  )
}
