-- The history rows a prune removes: older than :dias days by the server's
-- clock, except each integration's last set that counts in each folder (what
-- --verify and the next publish compare with), its last successful automatic
-- day (where a missed run starts again), and any set still being published
-- (a later run finishes or undoes it).
select h.id_historico_neogrid id_historico_neogrid
  from orbex_ven.historico_neogrid h
  left join orbex_ven.publicacao_neogrid p on p.id_historico_neogrid = h.id_historico_neogrid
 where h.data_integracao < add_days(server_now(), -:dias)
   and nvl(p.situacao, 'PUBLICADO') <> 'PUBLICANDO'
   and h.id_historico_neogrid <> nvl((select max(u.id_historico_neogrid)
                                        from orbex_ven.historico_neogrid u
                                       where u.id_integracao_neogrid = h.id_integracao_neogrid
                                         and u.automatico = 1
                                         and u.mensagem_integracao is null
                                         and u.data_final = (select max(v.data_final)
                                                               from orbex_ven.historico_neogrid v
                                                              where v.id_integracao_neogrid = h.id_integracao_neogrid
                                                                and v.automatico = 1
                                                                and v.mensagem_integracao is null)), -1)
   and h.id_historico_neogrid <> nvl((select max(u.id_historico_neogrid)
                                        from orbex_ven.historico_neogrid u
                                        left join orbex_ven.publicacao_neogrid q
                                          on q.id_historico_neogrid = u.id_historico_neogrid
                                       where u.id_integracao_neogrid = h.id_integracao_neogrid
                                         and nvl(u.caminho_arquivos, '-') = nvl(h.caminho_arquivos, '-')
                                         and nvl(q.situacao, 'PUBLICADO') in ('PUBLICADO', 'CONCLUIDO')
                                         and exists (select 1
                                                       from orbex_ven.historico_neogrid_arquivo x
                                                      where x.id_historico_neogrid = u.id_historico_neogrid)), -1)
 order by h.id_historico_neogrid
