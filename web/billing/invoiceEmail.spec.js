import { describe, expect, test } from 'vitest'
import { invoiceMailto } from './invoiceEmail.js'

const invoice = { invoice_number: 'INV-7', total: 127, due_date: null }
const acme = { name: 'Acme', email: 'a@b.c' }

describe('invoiceMailto', () => {
  test('subject and body percent-encoded, the due line only with a due date, the business name last', () => {
    const cases = [
      [
        invoice,
        undefined,
        'mailto:a@b.c?subject=Invoice%20INV-7&body=Hi%20Acme%2C%0A%0APlease%20find%20attached%20invoice%20INV-7%20for%20%24127.00.%0A%0AThank%20you%20for%20your%20business.%0A%0A',
      ],
      [
        { ...invoice, due_date: '2025-03-31' },
        'Acme Studio',
        'mailto:a@b.c?subject=Invoice%20INV-7&body=Hi%20Acme%2C%0A%0APlease%20find%20attached%20invoice%20INV-7%20for%20%24127.00.%0A%0APayment%20is%20due%20by%202025-03-31.%0A%0AThank%20you%20for%20your%20business.%0A%0AAcme%20Studio',
      ],
    ]
    for (const [inv, business, link] of cases) expect(invoiceMailto(inv, acme, business)).toBe(link)
  })

  test('an address cannot add header fields or recipients', () => {
    const link = invoiceMailto(invoice, { name: 'X', email: 'x@y.z?bcc=e@f.g&cc=h@i.j' }, '')
    const [address, query] = link.slice('mailto:'.length).split('?')
    expect(decodeURIComponent(address)).toBe('x@y.z?bcc=e@f.g&cc=h@i.j')
    expect(query.startsWith('subject=')).toBe(true)
    expect(link.match(/\?/g)).toHaveLength(1)
    expect(link.match(/&/g)).toHaveLength(1)
  })
})
